#pragma once
// The kinds of files the program knows by name: a folder, PNG pictures and
// JPEG pictures. The settings editor names them as what its controls accept
// when something is dropped on them.
#include <QString>

struct FileType {
  QString Name;        // "image/png"
  QString Extensions;  // ".png", several separated by ";"
  QString MacType;     // four characters
  QString MacCreator;  // four characters
};

namespace FileTypes1 {

extern const FileType& pSpecialFolder;
extern const FileType& pImagePng;
extern const FileType& pImageJpeg;

// True when the file (or folder) at path is of the kind named typeName.
bool matches(const QString& typeName, const QString& path);
// The name of the kind of the file at path; empty when it is none of them.
QString kindOf(const QString& path);

}  // namespace FileTypes1
