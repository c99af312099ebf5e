/*
 * A dialog that shows one check box for each entry of DataCheckOptions(), in that order, and saves
 * which boxes are ticked. Box 0 sits at the top and box 1, the clean-up box, sits beside the
 * explanation button. The later boxes sit on a page of a stack that can be swapped for the
 * explanation text, so showing the text hides them while boxes 0 and 1 stay in view. FormCreate
 * ticks the boxes from the stored choices, the default button restores each option's default, and
 * saving writes the ticks through WriteDataCheckParams. The dialog closes only when that write
 * succeeds.
 */
#include "periodend/widgets/MyPzJc_params.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/widgets/MyScreenFit.h"
#include "periodend/DataCheckParams.h"
#include "periodend/widgets/MyPzJc_zdy.h"

namespace {

// The options of the stages, then the five item classes and the same-class box.
constexpr int kStageBoxes = 13;
// The clean-up box is second in DataCheckOptions(). It is laid out beside btnMemo, and
// btnConfirmClick warns about it after a save.
constexpr int kCleanBox = 1;

// The explanation is placed on page 1 of m_below and joined with newlines. The leading empty entry
// gives the text a blank first line.
const char* const kExplanation[] = {
    "",
    "　假设有如下数据：",
    "",
    "　会计科目　　属性　辅助科目　金额",
    "　－－－－－－－－－－－－－－－－",
    "　银行存款　　户头　工行　　　1000",
    "　银行存款　　户头　农行　　　2000",
    "　银行存款　　户头　建行　　　3000",
    "",
    "　此时把属性设为（无），则数据变为：",
    "",
    "　会计科目　　属性　辅助科目　金额",
    "　－－－－－－－－－－－－－－－－",
    "　银行存款　（无）　工行　　　1000",
    "　银行存款　（无）　农行　　　2000",
    "　银行存款　（无）　建行　　　3000",
    "",
    "　可见，为安全起见，系统还是保留了具体的辅助科目。",
    "　　　　　注：若原来有数量，则数量信息也仍被保留。",
    "",
    "　若有类似上述情况（或其他原因引起的属性不一致现象），请做以下选择：",
    "",
    "1)如果是误操作，则应：去会计科目设置处把属性更改回来！",
    "　　　当尚未录入该会计科目的初余、凭证时，其内部数据将被完整恢复！",
    "",
    "2)若不是误操作，则应：勾选本项、保存，再去运行 [凭证检查]，这样：",
    "　　　多个空白的辅助科目将被合并，各处数据将保持一致。",
    "",
    "　该选项每次需要时勾选并保存、且每次只能处理一个账套！",
};

}  // namespace

TfrmPzJc_params::TfrmPzJc_params(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzJc_params"));
  setWindowTitle(QStringLiteral("设置、查看检查内容"));
  setWindowFlag(Qt::Tool);
  lblMemo = namedLabel(
      this, "lblMemo",
      QStringLiteral("　大部分情况下，按照 [默认选择] 即可查出可能的错误、或提示（必查项不在以下列表中）。"));
  lblMemo->setWordWrap(true);
  // Each box is appended in option order, so boxes[i] matches DataCheckOptions()[i]. FormCreate,
  // btnDefaultClick and btnConfirmClick all depend on that index match. The layout below reaches
  // boxes.at(kStageBoxes + 5), so at least nineteen options are needed.
  for (const DataCheckOption& o : DataCheckOptions()) {
    auto* box = new QCheckBox(o.caption, this);
    box->setObjectName(o.box);
    boxes << box;
  }
  btnMemo = namedButton(this, "btnMemo", QStringLiteral("说明"));
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setBackgroundRole(QPalette::Window);
  btnZdy = namedButton(this, "btnZdy", QStringLiteral("自定义检查"));
  btnDefault = namedButton(this, "btnDefault", QStringLiteral("默认选择"));
  btnConfirm = namedButton(this, "btnConfirm", QStringLiteral("保存&S"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("退出&Z"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblMemo);
  auto* panel = new QVBoxLayout;
  panel->addWidget(boxes.at(0));
  auto* clean = new QHBoxLayout;
  clean->addWidget(boxes.at(kCleanBox));
  clean->addWidget(btnMemo);
  clean->addStretch(1);
  panel->addLayout(clean);
  auto* below = new QWidget(this);
  auto* belowLayout = new QVBoxLayout(below);
  belowLayout->setContentsMargins(0, 0, 0, 0);
  // Boxes 2 to 12 go on the swappable page.
  for (int i = kCleanBox + 1; i < kStageBoxes; ++i) belowLayout->addWidget(boxes.at(i));
  auto* items = new QGroupBox(QStringLiteral("检测多个会计科目是否共用同一个辅助科目？"), below);
  items->setObjectName(QStringLiteral("pnlFz"));
  auto* itemsLayout = new QVBoxLayout(items);
  auto* classes = new QHBoxLayout;
  // Boxes 13 to 17 share one row as the five item classes, and box 18, the same-class box, sits
  // under them inside the same group.
  for (int i = kStageBoxes; i < kStageBoxes + 5; ++i) classes->addWidget(boxes.at(i));
  classes->addStretch(1);
  itemsLayout->addLayout(classes);
  itemsLayout->addWidget(boxes.at(kStageBoxes + 5));
  belowLayout->addWidget(items);
  belowLayout->addStretch(1);
  // Page 0 holds the boxes and page 1 the explanation, and btnMemoClick flips between them.
  m_below = new QStackedWidget(this);
  m_below->addWidget(below);
  m_below->addWidget(Memo1);
  panel->addWidget(m_below, 1);
  layout->addLayout(panel, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnZdy);
  buttons->addStretch(1);
  buttons->addWidget(btnDefault);
  buttons->addWidget(btnConfirm);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  resize(713, 570);

  connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
  connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
  connect(btnMemo, &QPushButton::clicked, this, [this] { btnMemoClick(); });
  connect(btnZdy, &QPushButton::clicked, this, [this] { btnZdyClick(); });
  FormCreate();
}

void TfrmPzJc_params::FormCreate() {
  QStringList lines;
  for (const char* line : kExplanation) lines << QString::fromUtf8(line);
  Memo1->setPlainText(lines.join(u'\n'));
  // The dialog always opens on the boxes page, whatever was showing when it last closed.
  m_below->setCurrentIndex(0);
  const QList<DataCheckOption>& options = DataCheckOptions();
  // Each box is ticked from the stored choice for its option's key, not from the option's default.
  for (int i = 0; i < options.size(); ++i) boxes.at(i)->setChecked(DataCheckOptionTicked(options.at(i).key));
  FitFormToScreen(this);
}

void TfrmPzJc_params::btnConfirmClick() {
  QList<bool> ticked;
  for (QCheckBox* box : boxes) ticked << box->isChecked();
  if (!WriteDataCheckParams(ticked)) return;  // told; the choice stays on screen
  // The warning is shown only when the clean-up box was ticked and the save succeeded.
  if (boxes.at(kCleanBox)->isChecked())
    ShowMessage(
        QStringLiteral("提示：\r\r为安全起见，[清理因改变科目属性引起的数据不一致问题] \r\r"
                       "该选项只生效一次，当实际运行凭证检查后失效，\r\r需要时须再次勾选并保存！"));
  close();
}

void TfrmPzJc_params::btnDefaultClick() {
  const QList<DataCheckOption>& options = DataCheckOptions();
  // This only changes what is on screen; nothing is stored until Save.
  for (int i = 0; i < options.size(); ++i) boxes.at(i)->setChecked(options.at(i).ticked);
}

void TfrmPzJc_params::btnMemoClick() {
  // The button's caption holds the state. While it reads 收起 the explanation is showing, so a press
  // returns to page 0 and restores 说明.
  const bool show = btnMemo->text() != QStringLiteral("收起");
  m_below->setCurrentIndex(show ? 1 : 0);
  btnMemo->setText(show ? QStringLiteral("收起") : QStringLiteral("说明"));
}

void TfrmPzJc_params::btnZdyClick() {
  // The dialog lives on the stack with no parent. When exec returns, its destructor runs FormClose
  // and releases its account-set query.
  TfrmPzJc_zdy rules(nullptr);
  rules.exec();
}
