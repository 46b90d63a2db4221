#pragma once
// Monitor's document: the framework's empty document. It holds no data and is never saved.

#include <QObject>

namespace lr51 {

class CMonitorDoc final : public QObject {
  Q_OBJECT
 public:
  explicit CMonitorDoc(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace lr51
