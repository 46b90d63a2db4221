#pragma once
// Derezarori's document: the framework's empty document. The histogram lives in the view;
// nothing is stored in or saved through the document.

#include <QObject>

namespace lr51 {

class CDerezaroriDoc final : public QObject {
  Q_OBJECT
 public:
  explicit CDerezaroriDoc(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace lr51
