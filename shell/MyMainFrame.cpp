#include "shell/MyMainFrame.h"

#include <QRandomGenerator>
#include <cmath>

#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "platform/os/Gbk.h"

QString MakerSiteAddress() { return QStringLiteral("help/index.html"); }

QString MakerSiteName() {
  return QStringLiteral("澄川财务帮助页（") + MakerSiteAddress() + QStringLiteral("）");
}

QUrl MakerSiteUrl() { return QUrl::fromLocalFile(ExeDir + MakerSiteAddress()); }

QString ManualPageAddress() { return QStringLiteral("help/manual.html"); }

QString ManualPagePath() { return ExeDir + ManualPageAddress(); }

QString DesignedHeader3() {
  return QStringLiteral("帮助页：") + MakerSiteAddress() + QStringLiteral("\n操作手册：") +
         ManualPageAddress() + QStringLiteral("\n意见建议：请见帮助页");
}

MainIniSettings ReadMainIniSettings(const QString& iniFile) {
  const auto read = [&](const char* section, const char* key, const QString& def = {}) {
    return IniReadString(iniFile, QString::fromLatin1(section), QString::fromLatin1(key), def);
  };
  MainIniSettings s;
  s.image = read("AppChange", "image");
  s.rebrand = read("AppChange", "change", QStringLiteral("no")) == QLatin1String("yes");
  s.caption = read("AppChange", "caption");
  s.title1 = read("AppChange", "title1");
  s.title2 = read("AppChange", "title2");
  s.marqueeText = MakerSiteName().leftJustified(48, QLatin1Char(' '));
  s.header3 = DesignedHeader3();
  if (IniValueExists(iniFile, QStringLiteral("Agent"), QStringLiteral("ag1"))) {
    s.marqueeText = QStringLiteral("使用者：") + read("Agent", "ag0");
    const QString ag1 = read("Agent", "ag1");
    const QString ag2 = read("Agent", "ag2");
    const QString ag3 = read("Agent", "ag3");
    if (!ag1.isEmpty() || !ag2.isEmpty() || !ag3.isEmpty())
      s.header3 = QStringLiteral("使用者信息\n") + ag1 + QLatin1Char('\n') + ag2 + QLatin1Char('\n') + ag3;
  }
  s.siteClicksOff = IniValueExists(iniFile, QStringLiteral("Agent"), QStringLiteral("a1"));
  return s;
}

QString MarqueeShown(const QString& text, int step) { return text.left(gbk::charsWithinBytes(text, step)); }

namespace {

double channel(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

ColourRange PictureColourRange(const QImage& picture) {
  ColourRange r;
  const QImage img = picture.convertToFormat(QImage::Format_RGB32);
  double low = 2, high = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QColor c(line[x]);
      const double l = luminance(c);
      if (l < low) {
        low = l;
        r.darkest = c;
      }
      if (l > high) {
        high = l;
        r.lightest = c;
      }
    }
  }
  return r;
}

QColor ReadableRandomColour(QRandomGenerator& rng, const ColourRange& background) {
  // The worst contrast is with the background colour nearest in luminance,
  // which is always one of the two ends.
  const auto reads = [&](const QColor& c) {
    return ContrastRatio(c, background.darkest) >= MarqueeMinContrast &&
           ContrastRatio(c, background.lightest) >= MarqueeMinContrast;
  };
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const QColor c(rng.bounded(255), rng.bounded(255), rng.bounded(255));
    if (reads(c)) return c;
  }
  // A background of middle greys leaves no colour that reads: take the end
  // that reads best.
  const QColor white(254, 254, 254);
  const QColor black(0, 0, 0);
  const auto worst = [&](const QColor& c) {
    return qMin(ContrastRatio(c, background.darkest), ContrastRatio(c, background.lightest));
  };
  return worst(white) >= worst(black) ? white : black;
}

QString ClosingReminder(bool removableDrive, const QDate& today) {
  const QString how = QStringLiteral("本软件的备份有两种方法，请见[其他功能－－数据备份与恢复]中的说明");
  if (removableDrive) {
    if (today.dayOfWeek() != Qt::Monday) return {};
    return QStringLiteral("你的软件安装在移动磁盘中，请注意务必定期备份！\r\r\r") + how +
           QStringLiteral("\r\r\r（每周一提示）");
  }
  if (today.day() != 1) return {};
  return QStringLiteral("请注意定期备份你的数据！\r\r\r") + how + QStringLiteral("\r\r\r（每月一日提示）");
}

QString ManualMissingMessage(const QString& manualPath) {
  return QStringLiteral("帮助文件不存在！\r\r操作手册是安装文件夹中的 ") + ManualPageAddress() +
         QStringLiteral("，\r用新版本的 SetUp 升级一下即可恢复，\r或将该文件拷贝为  ") + manualPath +
         QStringLiteral(" 即可。");
}

QString PortableUseMessage() {
  return QStringLiteral(
      "本软件可直接在 "
      "U盘中使用，\n\n具体方法请见软件主界面的：\n\n【其他功能－数据备份与恢复】，有详细说明。");
}

QString FeedbackMessage() {
  return QStringLiteral("欢迎你对本软件提出意见和建议！\r\r留言的方法请见") + MakerSiteName() +
         QStringLiteral("。\r\r澄川财务感谢您的信任！");
}

QString NoInternetMessage() { return QStringLiteral("你的电脑未连上 Internet ！"); }

QString StatusLine(const QString& operatorName, const QString& dataRoot) {
  return QStringLiteral("操作员：") + operatorName + QStringLiteral("；财务数据所在文件夹：") + dataRoot;
}

QString WindowNotReadyMessage(const QString& caption) {
  return QStringLiteral("【") + caption + QStringLiteral("】的功能还没有完成，暂时不能使用。");
}
