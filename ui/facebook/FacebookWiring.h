#pragma once
// Connects the Facebook client (sign-in outcome, Graph replies, batch
// upload) to its windows and to the settings editor, and holds the few
// places where the Facebook code reaches into the editor. The Facebook code
// never creates an editor: with none open only FBProperties changes.
namespace FacebookWiring {

// Call once on the GUI thread at start-up.
void install();

// ---- the editor's Facebook controls, when an editor is open
// "Post Photos to Album" is ticked.
bool editorAlbumTicked();
// Unticks "Post Photos to Album" (its handler runs as for the operator's).
void untickEditorAlbum();
// Hides the album's "Edit" label.
void hideEditorAlbumEdit();

}  // namespace FacebookWiring
