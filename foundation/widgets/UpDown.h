#pragma once
// A year or month up-down beside its edit: two arrows that step the number
// within its range and write it into the edit. A step starts from the number
// the edit holds, since the user may have typed one.

#include <QWidget>

class QLineEdit;
class QToolButton;

class UpDown : public QWidget {
  Q_OBJECT
 public:
  // The arrows are named <name>_up and <name>_down.
  UpDown(QWidget* parent, const char* name, int min, int max);
  void setAssociate(QLineEdit* edit) { m_edit = edit; }
  QLineEdit* associate() const { return m_edit; }
  int position() const;
  void setPosition(int value);
  int minimum() const { return m_min; }
  int maximum() const { return m_max; }
  QToolButton* upButton() const { return m_up; }
  QToolButton* downButton() const { return m_down; }

 Q_SIGNALS:
  // An arrow was clicked; the edit still holds the number before the step.
  void changing();
  // One step was taken and written into the edit.
  void clicked();
  // The mouse button was released over an arrow.
  void released();

 private:
  void step(int delta);
  QLineEdit* m_edit = nullptr;
  QToolButton* m_up = nullptr;
  QToolButton* m_down = nullptr;
  int m_min;
  int m_max;
  int m_pos;
};
