#pragma once
// What every form of the program builds on: controls created with their
// names (a widget's objectName is its name in the form, so tests and the
// guided demonstration find it), the Enter test, and the dialog base whose
// close pattern runs the form's FormClose when the window closes.

#include <QDialog>
#include <QLatin1String>
#include <QString>
#include <initializer_list>
#include <variant>

class QEvent;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// Gives w its name and returns it: named(new QListWidget(page), "lstZD").
template <typename T>
T* named(T* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

QLabel* namedLabel(QWidget* parent, const char* name, const QString& text = {});
// A window's heading: bold, four points above the window's font.
QLabel* titleLabel(QWidget* parent, const QString& text);
QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption);
// Two buttons centred in a row, 30 pixels apart.
QHBoxLayout* centredButtonRow(QPushButton* first, QPushButton* second);
// Fields and their captions in a row, left-aligned: a text becomes a label of parent.
QHBoxLayout* fieldRow(QWidget* parent, std::initializer_list<std::variant<QWidget*, QString>> parts);
// A line edit taking at most maxLength characters; a password edit shows none.
QLineEdit* namedEdit(QWidget* parent, const char* name, int maxLength, bool password = false);

// Return and the keypad's Enter.
bool isEnterKey(int key);
// A key press of Return or Enter.
bool isEnterPress(const QEvent* event);

// A form window. done() runs FormClose before the window closes, whichever
// way it closes (a button, Escape, the window's close box); a form whose
// members must be released on destruction too calls FormClose from its own
// destructor. With EscapeIgnored, Escape closes nothing: only the form's
// buttons do.
//
// A form that fills itself when it is shown overrides FormShow and says when
// it runs (setFormShow in its constructor): on its first showing only, or on
// every showing by the program; never when the window system shows it again
// (after a minimise). FormShow runs after the window has its show event, so
// it may fit the window to the screen and move the focus.
class FormDialog : public QDialog {
  Q_OBJECT

 public:
  enum class Escape { Closes, Ignored };
  enum class Show { Never, Once, Every };

  explicit FormDialog(QWidget* parent = nullptr, Escape escape = Escape::Closes, Qt::WindowFlags flags = {});

 protected:
  virtual void FormClose() {}
  virtual void FormShow() {}
  void setFormShow(Show when) { m_show = when; }
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  Escape m_escape;
  Show m_show = Show::Never;
  bool m_formShown = false;
};
