#include "shell/MyHelpTexts.h"

#include <QDir>
#include <QFile>
#include <algorithm>

// The texts are files of shell/help/, compiled in: one per topic, named
// topic-<number>.txt, UTF-8, taken line by line as they stand.
namespace {

const QString kFolder = QStringLiteral(":/shell/help/");

}  // namespace

QStringList HelpTopicLines(int Topic) {
  if (Topic < 0) return {};
  QFile f(kFolder + QStringLiteral("topic-%1.txt").arg(Topic));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(u'\n');
}

QList<int> HelpTopicNumbers() {
  QList<int> numbers;
  for (const QString& name : QDir(kFolder).entryList({QStringLiteral("topic-*.txt")}, QDir::Files)) {
    bool ok = false;
    const int n = name.mid(6, name.size() - 10).toInt(&ok);
    if (ok) numbers << n;
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}
