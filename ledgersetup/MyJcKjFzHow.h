#pragma once
// TfrmJcKjFzHow: the fixed help page "增加明细科目的方法" of the chart
// screen: the two ways of adding detail accounts and which one to use.

#include <QDialog>

class TfrmJcKjFzHow : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmJcKjFzHow(QWidget* parent = nullptr);
};

extern TfrmJcKjFzHow* frmJcKjFzHow;
