// The five import templates: headings, two sample rows, the notes of row 5
// and the explanations of column B, written over A1:T15 of the first sheet.

#include <QColor>
#include <QFileInfo>
#include <QStringList>

#include "platform/sheets/Workbook.h"
#include "spreadsheetio/MyToXls2.h"

namespace {

struct Layout {
  QStringList heads, row2, row3, notes;  // column by column from A
};

QStringList S(std::initializer_list<const char*> texts) {
  QStringList out;
  for (const char* t : texts) out << QString::fromUtf8(t);
  return out;
}

Layout LayoutOf(int code, const QDate& today) {
  Layout l;
  switch (code) {
    case 11:
      l.heads = S({"类别", "名称", "核算属性", "计量单位", "地址", "开户行", "账号", "联系人", "电话", "传真",
                   "Email", "备注"});
      l.row2 = S({"单位", "甲公司", "", "", "", "", "", "", "", "", "", "客户"});
      l.row3 = S({"实物", "电视机", "", "台"});
      l.notes = S({"只要：类别、名称　这两列就行，其他的列可要可不要！"});
      break;
    case 12: {
      l.heads = S({"类别", "名称", "计量单位", "开始折旧年", "开始折旧月", "预计残值", "月折旧额", "资产编号",
                   "资产类别", "生产厂家", "购买年", "购买月", "预计使用年限", "备注"});
      const QString y = QString::number(today.year()), m = QString::number(today.month());
      l.row2 = S({"固定资产", "机床一型", "台"}) << y << m << QString() << QStringLiteral("5000");
      l.row3 = S({"固定资产", "机床二型", "台"})
               << y << m << QStringLiteral("20000") << QStringLiteral("8000");
      l.notes = S({"", "", "", "", "", "", "", "本列及右侧的列都可以不必存在或不必输入！"});
      break;
    }
    case 21:
    case 22:
      l.heads = S({"会计科目代码", "会计科目名称", "辅助科目名称", "年初余额", "年初数量余额"});
      l.row2 = S({"1001", "现金", "", "5000", ""});
      l.row3 = S({"1002", "银行存款", "流动户", code == 21 ? "56000.58" : "850000", ""});
      l.notes = S({"", "↑ 这一列有或没有都可以！"});
      if (code == 22) {
        l.heads << S({"月初借方累计", "月初贷方累计", "月初余额", "月初借方数量累计", "月初贷方数量累计",
                      "月初数量余额"});
        l.row2 << S({"300", "100", "5200"});
        l.row3 << S({"60000", "20000", "890000"});
      }
      break;
    case 31:
      l.heads =
          S({"年", "月", "日", "凭证号", "附件数", "摘要", "会计科目代码", "会计科目名称", "辅助科目名称",
             "借方数量", "借方单价", "借方金额", "贷方数量", "贷方单价", "贷方金额", "制单人"});
      l.row2 = S(
          {"2014", "5", "27", "19", "1", "提现", "1001", "现金", "", "", "", "50.00", "", "", "", "柯会计"});
      l.row3 = S({"2014", "5", "27", "19", "1", "提现", "1002", "银行存款", "流动户", "", "", "", "", "",
                  "50.00", "柯会计"});
      break;
    default:
      break;
  }
  return l;
}

QString At(const QStringList& list, int i) { return i < list.size() ? list.at(i) : QString(); }

}  // namespace

QString ImportTemplateFileName(int code) {
  switch (code) {
    case 11:
      return QStringLiteral("导入格式（辅助科目）.xlsx");
    case 12:
      return QStringLiteral("导入格式（固定资产）.xlsx");
    case 21:
      return QStringLiteral("导入格式（初始余额，启用月是1月份）.xlsx");
    case 22:
      return QStringLiteral("导入格式（初始余额，启用月不是1月份）.xlsx");
    case 31:
      return QStringLiteral("导入格式（凭证）.xlsx");
    default:
      return {};
  }
}

bool WriteImportTemplate(int code, const QString& path, const QDate& today, QString* error) {
  if (ImportTemplateFileName(code).isEmpty()) {
    *error = QStringLiteral("导入格式代码错误");
    return false;
  }
  sheets::Workbook book;
  // An existing template (perhaps with the user's own cells) is patched.
  if (QFileInfo::exists(path) && !book.open(path)) {
    *error = book.errorString();
    return false;
  }
  sheets::Worksheet* sheet = book.sheet(0);
  if (!sheet || !sheet->isWorksheet()) {
    *error = QStringLiteral("第一张 sheet 不是工作表");
    return false;
  }
  book.setActiveSheet(0);
  const Layout l = LayoutOf(code, today);
  sheet->clearContents(sheets::CellRange(1, 1, 15, 20));
  auto put = [sheet](int row, int col, const QString& text) {
    if (!text.isEmpty()) sheet->setValue(row, col, sheets::Value::text(text));
  };
  for (int c = 0; c < 20 && !At(l.heads, c).isEmpty(); ++c) {
    put(1, c + 1, At(l.heads, c));
    put(2, c + 1, At(l.row2, c));
    put(3, c + 1, At(l.row3, c));
    put(5, c + 1, At(l.notes, c));
  }
  if (code == 11)
    put(9, 2, QStringLiteral("可以多次重复导入一个 Excel文件，软件会自动判断内容，不会真正导入重复的内容"));
  put(7, 2, QStringLiteral("可以随意选择一个 Excel文件导入，软件会自动判断，没有错误才会真正导入"));
  put(11, 2, QStringLiteral("可以利用 Excel 菜单上的“另存为...”把本表存到外部去，以便随时查看"));
  put(13, 2, QStringLiteral("实际导入的时候，要记得把这些说明性的行都删除！"));
  const QColor blue(0, 0, 255), red(255, 0, 0);
  for (int row : {1, 7, 9, 11}) sheet->setFontColor(sheets::CellRange::rows(row, row), blue);
  for (int row : {5, 13}) sheet->setFontColor(sheets::CellRange::rows(row, row), red);
  sheet->setColumnWidth(1, 5, code == 31 ? 5 : 15);
  sheet->setColumnWidth(6, 20, 15);
  if (!(book.fileName().isEmpty() ? book.saveAs(path) : book.save())) {
    *error = book.errorString();
    return false;
  }
  return true;
}
