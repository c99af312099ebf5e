#pragma once
// Year, month and number edits: digits only as typed, and a check when the
// edit is left whose failure shows its message and takes the focus back. An
// empty edit is not checked on leaving (the window's confirmation asks for
// it).

#include <QObject>
#include <QString>
#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class FieldEdits : public QObject {
  Q_OBJECT

 public:
  explicit FieldEdits(QObject* parent) : QObject(parent) {}

  // yearKey: the year filter (FilterTextKey, digits) rather than the number
  // filter (FilterNumberKey, digits, no decimals). check returns false after
  // its message.
  void watch(QLineEdit* edit, bool yearKey, std::function<bool(const QString&)> check);
  // While set no leave check runs (the window is closing).
  void setQuiet(bool quiet) { m_quiet = quiet; }
  // Going to this widget (the window's exit button) is no leaving of a field.
  void exempt(QWidget* w) { m_exempt.append(w); }

  // Lays out a window that works on one month of the set: 当前账套 with the
  // set's name, the book month under it, one row headed caption holding each
  // edit followed by its word, and yes and no centred below. yes runs
  // confirm; no runs cancel and is exempt.
  struct EditWord {
    QLineEdit* edit;
    QString word;
  };
  void layOutMonthWindow(QDialog* window, QLabel* setName, QLabel* bookMonth, const QString& caption,
                         const QList<EditWord>& row, QPushButton* yes, QPushButton* no,
                         const std::function<void()>& confirm, const std::function<void()>& cancel);
  // Closes the window without checking the edits left on the way.
  void finish(QDialog* window, bool accepted);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Watched {
    QLineEdit* edit;
    bool yearKey;
    std::function<bool(const QString&)> check;
  };
  QList<Watched> m_edits;
  QList<QWidget*> m_exempt;
  bool m_quiet = false;
  bool m_checking = false;
};

// The leave checks of year and number edits.
bool CheckYearText(const QString& caption, const QString& text);
bool CheckNumberRange(const QString& caption, const QString& text, double low, double high);
