#pragma once
// TfrmDemoMemo: the demonstration's subtitle bubble, a borderless window with
// a green frame around red lines, placed beside the pointer. Escape on it
// pauses and resumes the run.

#include <QStringList>
#include <QWidget>
#include <functional>

#include "demo/DemoTiming.h"

class QFrame;
class QPlainTextEdit;

class TfrmDemoMemo : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmDemoMemo(QWidget* parent = nullptr);

  // One-shot overrides for the next showing (0 = none).
  int BubbleWidthChars = 0;
  int BubbleHeightLines = 0;

  // Clears the lines, adds these, sizes the bubble and shows it on top.
  void ShowLines(const QStringList& lines);
  QStringList Lines() const;
  const BubbleMetrics& Metrics() const { return m_metrics; }
  // Escape on the bubble.
  std::function<void()> onEscape;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormShow();

  QFrame* Shape1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  BubbleMetrics m_metrics;
};
