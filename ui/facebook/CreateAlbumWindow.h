#pragma once
// "Photo Album": a three-page wizard that chooses the album the process posts
// to. Page 0 asks whether to create one; page 1 creates it on Facebook (the
// id arrives with the Graph reply); page 2 takes an existing album's id.
// Every way out closes the window 100 ms later; Cancel (also Escape and the
// window manager's close) unticks the editor's album box.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

#include "ui/kit/BevelButton.h"
#include "ui/kit/Control.h"
#include "ui/kit/WindowAnchors.h"

class CreateAlbumWindow : public QDialog {
  Q_OBJECT
 public:
  // The open window, or a new one (built and shown on page 0).
  static CreateAlbumWindow* instance();
  static bool exists();

  kit::Control<QStackedWidget> AlbumPanel;
  kit::Control<BevelButton> YesBtn;
  kit::Control<BevelButton> NoBtn;
  kit::Control<QLabel> AlbumDescrText1;
  kit::Control<QLineEdit> AlbumIDText;
  kit::Control<BevelButton> CancelBtn;
  kit::Control<QLabel> StaticText1;
  kit::Control<QLabel> StaticText3;
  kit::Control<BevelButton> CancelBtn1;
  kit::Control<BevelButton> CancelBtn2;
  kit::Control<BevelButton> CreateAlbumBtn;
  kit::Control<BevelButton> CancelBtn4;
  kit::Control<QLineEdit> AlbumDescField;
  kit::Control<QLabel> AlbumDescrText;
  kit::Control<QLabel> AlbumNameText;
  kit::Control<QLineEdit> AlbumNameTextField;
  kit::Control<QTimer> CloseMeTimer;
  kit::Control<QLabel> AlbumDescrText2;
  kit::Control<QLineEdit> LocationField;

  void YesBtn_Action();
  void NoBtn_Action();
  void AlbumIDText_Open();
  void CancelBtn_Action();
  void CancelBtn1_Action();
  void CancelBtn2_Action();
  void CreateAlbumBtn_Action();
  void CancelBtn4_Action();
  void CloseMeTimer_Action();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  CreateAlbumWindow();
  void cancel();
  void armCloseMeTimer();

  WindowAnchors anchors_;
  bool closing_ = false;
  static QPointer<CreateAlbumWindow> instance_;
};
