#include "shell/MyMainTiles.h"

#include "shell/MyMainFrame.h"

namespace {

MainTile tile(const char* caption, const char* window, int group, int item, bool needsSet,
              std::initializer_list<const char*> paragraphs) {
  QStringList p;
  for (const char* s : paragraphs) p.append(QString::fromUtf8(s));
  return {QString::fromUtf8(caption), QString::fromUtf8(window), group, item, needsSet, PaneLines(p)};
}

QStringList lines(std::initializer_list<const char*> paragraphs) {
  QStringList p;
  for (const char* s : paragraphs) p.append(QString::fromUtf8(s));
  return PaneLines(p);
}

QList<MainGroup> buildGroups() {
  QList<MainGroup> g;

  g.append({QStringLiteral(" 账 套 管 理"),
            10,
            3,
            false,
            lines({"●本部分可以创建账套、复制与接收账套、删除账套、修改账套信息。",
                   "●一个单位(公司、企业、学校、组织等)的账叫做一个账套。"}),
            {
                tile("创建新账套", "TfrmZtAdd", 10, 11, false,
                     {"●可在本部分增加新账套，数量不限。",
                      "●创建时选择会计制度(或会计准则)，确定会计科目的编码规则和启用年月。",
                      "●系统按所选的会计制度自动提供常用的会计科目和报表格式。"}),
                tile("复制与接收账套", "TfrmZTCopy", 10, 12, false,
                     {"●复制账套：从当前系统中一个账套复制出一个新的账套。",
                      "●接收账套：把别处(如另一台电脑)本系统的账套接收到当前系统中。",
                      "●复制时可以全部复制，也可以部分复制。"}),
                tile("删除或暂停账套", "TfrmZtDel", 10, 15, false,
                     {"●暂停账套：账套暂停后无法输入数据，但仍可查询打印，需要时可恢复正常；",
                      "●删除账套：账套删除后无法恢复，删除前务必先做好备份；",
                      "●隐藏账套：隐藏后的账套在各处都不显示，需要时可恢复显示。"}),
                tile("修改账套启用年月", "TfrmZTModiYM", 10, 19, true,
                     {"●可以在这里修改账套的启用年月。", "●启用年月关系到初始余额，修改前请先做好备份。"}),
                tile("修改账套信息", "TfrmZtModi", 10, 20, true,
                     {"●在本部分你可以随时修改账套的一些信息，如单位名称、单位主管、记账人、审核人等信息。",
                      "●还可以调整各账套在列表中的显示顺序。"}),
            }});

  g.append(
      {QStringLiteral(" 基 础 设 置"),
       30,
       2,
       true,
       lines({"●本部分的所有模块是完整创建一个账套的必不可少的一部分。",
              "●只有设计好了，才能更好地发挥系统的功能。",
              "●但是，平时如果需要，也可以随时进行修改；修改时应注意系统的提示，以免误改。"}),
       {
           tile("会计科目与辅助科目设置", "TfrmJcKjFz", 30, 31, true,
                {"●可在本部分增加、删除、修改或设置会计科目、辅助科目。",
                 "●辅助科目有：户头、实物、项目、部门、单位、固定资产、摊提项等。",
                 "●会计科目设置了属性后，即可与相应的辅助科目一起核算。"}),
           tile("初始余额录入", "TfrmJcYe3", 30, 38, false,
                {"●本部分要求用户输入账套启用时的一些账簿数据。",
                 "●即各会计科目、辅助科目的期初余额；启用月不是1月份时，还要输入本年累计借、贷方发生额。",
                 "●输入后请进行试算平衡检查。"}),
           tile("期末自动生成凭证的设置", "TfrmJcAutoPz", 30, 40, true,
                {"●可以在本部分设置期末自动生成的凭证，如结转销售成本、计算税费、收入结转、支出结转、利润结转"
                 "等。",
                 "●设置好后，每月运行[期末处理]时由系统自动生成这些凭证。"}),
           tile("报表设计", "TfrmJcBb", 30, 43, true,
                {"●本部分对会计报表进行设计，以便今后系统每月自动产生报表。",
                 "●系统已按会计制度提供了常用的报表格式，一般只需稍作修改。"}),
       }});

  g.append(
      {QStringLiteral("日 常 业 务"),
       50,
       3,
       true,
       lines({"●本部分是工作的核心，其中的功能每月周而复始运行。",
              "●在运行[期末处理]前应运行[凭证检查]，这样可以保证数据的正确。",
              "●[凭证检查]、[期末处理]可以交错、重复运行。"}),
       {
           tile("凭证输入", "TfrmPzSr", 50, 51, true,
                {"●本功能包含了对凭证的增加、删除、修改的功能。",
                 "●还提供凭证模板、复制凭证、批量提取科目数据等多种辅助输入方法。",
                 "●凭证保存后，账簿即时更新。"}),
           tile("凭证检查", "TfrmPzJc", 50, 64, true,
                {"●本部分可以对所有账套的几乎所有数据进行检测。",
                 "●发现问题时给出提示；能够自动修复的，由系统自动修复。", "●建议在[期末处理]之前运行。"}),
           tile("期末处理", "TfrmPzQm", 50, 65, true,
                {"●本部分将由系统自动完成期末结转凭证、结账、产生报表等工作。",
                 "●可以重复运行；已结账的月份也可以重新进行期末处理。"}),
       }});

  g.append(
      {QStringLiteral("输出：基本"),
       70,
       4,
       false,
       lines({"●本部分对财务数据的基本输出需求，如凭证、账簿、报表等，从不同角度进行输出；完整、系统、全面。",
              "●输出包含：查询、打印、导出到 Excel 等。",
              "●其中：[导出全套账簿报表]可以一次性、按格式导出账、表数据到外部的 Excel 文件，直接打印。"}),
       {
           tile("凭证一览表", "TfrmScPz2", 70, 71, true,
                {"●此处可以按照条件组合，以一览表方式查询凭证。", "●查询结果可以打印、导出到 Excel。"}),
           tile("凭证相关信息", "TfrmScPz4", 70, 72, true,
                {"●在这里可以查询：", "  各月凭证的张数、起止凭证号；",
                 "  凭证号是否连续等与凭证有关的信息。"}),
           tile("科目汇总表", "TfrmScJd2", 70, 73, true,
                {"●在这里可以查询所有账套的各月科目汇总表，包括：", "  各级会计科目的借方、贷方发生额；",
                 "  可以打印、导出到 Excel。"}),
           tile("科目借贷余一览表", "TfrmScJdy2", 70, 74, true,
                {"●在这里可以查询所有账套的各月科目借贷余一览表，包括：",
                 "  期初余额、本月借贷方发生额、本年累计发生额、期末余额；", "  还可以包含数量、外币栏。"}),
           tile("总账", "TfrmScZz2", 70, 75, true, {"●在这里可以查询、打印、导出各账套的总分类账。"}),
           tile("明细账(三栏、数量等)", "TfrmScMxAndFz", 70, 76, true,
                {"●在这里可以查询、打印、导出各账套的明细分类账（含：三栏、往来、部门、实物数量等）。",
                 "●可以按会计科目查询，也可以按辅助科目查询。"}),
           tile("明细账(多栏)", "TfrmScMx3", 70, 77, true,
                {"●在这里可以查询、导出各账套的多栏明细分类账。", "●如：管理费用、生产成本等的多栏账。"}),
           tile("日记账", "TfrmScRjz2", 70, 78, true,
                {"●在这里可以查询、打印、导出各账套的日记账。", "●如：现金日记账、银行存款日记账。"}),
           tile("固定资产盘存表", "TfrmScGdzc_pcb", 70, 79, true,
                {"●在这里可以查询固定资产盘存表，其前提是：", "  固定资产、累计折旧科目已设置了相应的属性，",
                 "  并已在辅助科目中输入了各项固定资产。"}),
           tile("固定资产明细账", "TfrmScGdzc_mx", 70, 80, true,
                {"●本部分可以查询固定资产明细账，其和 [输出：基本] 中的固定资产、累计折旧三栏账的区别在于：",
                 "  本账按每一项固定资产列示其原值、累计折旧和净值的变动。"}),
           tile("会计报表", "TfrmScBb", 70, 81, true,
                {"●在这里可以查询、打印各账套的会计报表。",
                 "●报表由[期末处理]按照[报表设计]中的公式自动产生。"}),
           tile("导出全套凭证账簿报表", "TfrmQtExp2", 70, 82, true,
                {"●本部分可以将一部分或所有账套的的所有凭证、总账、明细账、报表，",
                 "  一次性按格式导出到外部的 Excel 文件中，", "  以便异地打印、脱离本系统环境打印。"}),
       }});

  g.append(
      {QStringLiteral("输出：增强"),
       90,
       3,
       false,
       lines({"●本部分对财务数据的增强输出需求，全方位、多角度透视财务数据：管理中的大部分表格都可以在这里获"
              "得。",
              "●[12个月表]是科目与月份的二维表，[交叉表]是科目与科目的二维表，而[万能表]"
              "则是任意二个要素的二维表。",
              "●如果上述表格还无法满足要求，那么[快捷会计报表]"
              "可以根据自己定义的公式取数，可以生成几乎任意报表。"}),
       {
           tile("科目12个月数据表", "TfrmSc12M", 90, 91, true,
                {"●在这里可以查询、导出会计科目、辅助科目分别、或组合的12个月的数据表。"}),
           tile("科目借贷余交叉表", "TfrmScCrossTab", 90, 92, true,
                {"●在这里可以查询、导出会计科目、辅助科目数据的交叉表。", "●如：各部门各项费用的明细表。"}),
           tile("万能汇总统计", "TfrmScTotal", 90, 93, true,
                {"●在这里可以按照月、日、凭证号、会计科目、辅助科目等进行分类汇总；",
                 "●其中任意二个要素都可以组成二维表。"}),
           tile("动态丁字账", "TfrmScT_show", 90, 94, true,
                {"●这里可以以丁字账的形式查询所有会计科目的数据；",
                 "●点击账中的科目，可以逐级展开其对方科目。"}),
           tile("库存表、进销存表", "TfrmScJxc", 90, 95, true,
                {"●这里可以查询商品的库存、及进销存情况；", "●前提是相应的会计科目已设置了实物数量属性。"}),
           tile("一次查多年账", "TfrmScAllMxz", 90, 96, false,
                {"●在这里，显示全部科目的明细账一览表；", "●可以一次查询多个年度的账。"}),
           tile("快捷会计报表", "TfrmQtBB", 90, 97, true,
                {"●在这里，可以利用财务公式设计任意的表，并快速生成结果；"}),
           tile("账龄分析", "TfrmScZlfx", 90, 98, true, {}),
       }});

  g.append(
      {QStringLiteral("其他功能"),
       100,
       3,
       false,
       lines({"●本部分提供了一些不是系统运行所必须的、但可能有用的功能。",
              "●如：[数据备份与恢复]可以全部的财务数据导出到用户指定的位置，如：外部的移动硬盘、U盘等地方；",
              "●如：[实用财务小助手]里面提供了通用固定资产折旧计算表等有用电子表格。"}),
       {
           tile("账套状态", "TfrmScZt", 100, 101, true,
                {"●在这里可以查询所有账套的基本信息，如：", "  账套名称、单位名称、会计制度、",
                 "  启用年月、记账年月、数据文件的大小等。"}),
           tile("运行参数设置", "TfrmParams", 100, 102, false,
                {"●在这里可以设置一些运行参数，比如：", "  凭证输入的习惯、屏幕大小与字体、输入法等。"}),
           tile("数据备份与恢复", "TfrmBackUp", 100, 103, false,
                {"●系统的全部数据(包括程序，账套数据等)均保存在你所安装的文件夹中。",
                 "●可以把全部财务数据备份到你指定的位置，如：外部的移动硬盘、U盘等地方；",
                 "●需要时可以从备份中恢复。"}),
           tile("实用财务小助手", "TfrmQtXls", 100, 104, false,
                {"●本系统在这里提供一些常用的 Excel表格以供使用。如：", "  通用固定资产折旧计算表等。"}),
           tile("环境检测", "TfrmQtChk", 100, 105, false,
                {"●检测你的机器是否满足本系统的要求。", "●如：电子表格程序、打印机是否可用等。"}),
           tile("数据清理", "TfrmQtClrDB", 100, 106, true,
                {"●清理一些冗余的数据以节省空间。", "●同时对数据库进行压缩整理。"}),
       }});
  return g;
}

}  // namespace

const QList<MainGroup>& MainGroups() {
  static const QList<MainGroup> groups = buildGroups();
  return groups;
}

const MainGroup* FindMainGroup(int group) {
  const auto& g = MainGroups();
  return group >= 1 && group <= g.size() ? &g.at(group - 1) : nullptr;
}

const MainTile* FindMainTile(int group, int tile) {
  const MainGroup* g = FindMainGroup(group);
  if (!g || tile < 1 || tile > g->tiles.size()) return nullptr;
  return &g->tiles.at(tile - 1);
}

QStringList PaneLines(const QStringList& paragraphs) {
  QStringList out;
  for (const QString& p : paragraphs) {
    if (!out.isEmpty() && p.startsWith(QChar(0x25CF))) out.append(QString());
    out.append(p);
  }
  return out;
}

QStringList ProgramDescription() {
  return PaneLines({
      QStringLiteral("●这是一款适用于个人兼职会计、代理记账公司、或中小单位的财务软件。"),
      QStringLiteral("●适用于各种行业、各种会计制度或会计准则。"),
      QStringLiteral("●系统自动提供常用的报表格式。"),
      QStringLiteral("●绝大多数功能可多账套同时运行，而不必频繁地在不同账套间切换。"),
      QStringLiteral(
          "●可一次性将所有账套的所有凭证、账簿、报表导出到 Excel，以实现异地打印、脱离本系统环境打印。"),
      QStringLiteral("●简明易懂，在所有需要的地方，界面上都有说明，不需要额外的操作手册。"),
      QStringLiteral("●本软件为绿色软件，全部数据均存放在安装目录中；此外没有对你的机器做任何改变。"),
      QStringLiteral("●最新版本的获取方法，请见") + MakerSiteName() + QStringLiteral("。"),
  });
}

QStringList WorkflowDescription() {
  return PaneLines({
      QStringLiteral("●本系统的使用流程："),
      QStringLiteral("  1、[账套管理]：创建账套；"),
      QStringLiteral(
          "  2、[基础设置]：设置会计科目与辅助科目，录入初始余额，设置期末自动生成的凭证，设计报表；"),
      QStringLiteral("  3、[日常业务]：每月输入凭证，进行凭证检查和期末处理；"),
      QStringLiteral("  4、[输出：基本]、[输出：增强]：查询、打印、导出凭证、账簿和报表。"),
      QStringLiteral("●把鼠标移到左边的各个分类上，即可看到其中的功能。"),
  });
}

QStringList MakerSiteDescription() {
  return PaneLines({
      QStringLiteral("●点击该处可以打开") + MakerSiteName() + QStringLiteral("。"),
      QStringLiteral("●你可以随时在我们的网站上下载最新版本，"),
      QStringLiteral("●你还可通过QQ或电子邮件等方式联系我们。"),
  });
}

QStringList ManualLinkDescription() {
  return PaneLines({
      QStringLiteral("●点击该处可以查看操作手册。"),
      QStringLiteral("●在本软件中，也有各种适时帮助，请注意各处界面上的说明，如[操作说明]等。"),
  });
}

QStringList PortableLinkDescription() {
  return PaneLines({
      QStringLiteral("●Ｕ盘使用的说明："),
      QStringLiteral("●本软件的全部程序和数据都存放在安装文件夹中。"),
      QStringLiteral(
          "●可以将该文件夹拷贝到Ｕ盘中，然后插入到任何 Linux 电脑使用 [ 在文件管理器中双击里面的 ledgerly，"
          "或在终端中进入该文件夹后输入 ./ledgerly，即可运行软件 ]。"),
      QStringLiteral("●可以先安装在电脑中使用一段时间，然后拷贝到Ｕ盘中使用；也可以反过来。"),
  });
}

QStringList FeedbackLinkDescription() {
  return PaneLines({
      QStringLiteral("●你在软件使用中的疑问、建议等，均可在网站上留言。我们尽量及时答复你。"),
      QStringLiteral("●你的意见对我们很重要，我们将根据客户的意见对软件进行完善。"),
      QStringLiteral("  但我们无法保证所有的意见都反应到我们的软件中。"),
      QStringLiteral("●操作方法的讲解，请见") + MakerSiteName() + QStringLiteral("。"),
  });
}

QStringList DemoLinkDescription() {
  return PaneLines({
      QStringLiteral("●点击该处让系统自我演示。"),
      QStringLiteral("●该演示真实模仿了手工操作过程中从建账、设置、输入凭证、产生账簿、报表的全部过程，。"),
  });
}
