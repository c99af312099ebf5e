#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "foundation/widgets/FormKit.h"

namespace {

// A form that counts how often its close handler runs.
class CountingForm : public FormDialog {
 public:
  explicit CountingForm(Escape escape) : FormDialog(nullptr, escape) { box = namedEdit(this, "edtBox", 4); }
  int closes = 0;
  QLineEdit* box = nullptr;

 protected:
  void FormClose() override { ++closes; }
};

// A form that counts how often its show handler runs.
class ShowingForm : public FormDialog {
 public:
  explicit ShowingForm(Show when) { setFormShow(when); }
  int shows = 0;
  bool visibleAtShow = false;

 protected:
  void FormShow() override {
    ++shows;
    visibleAtShow = isVisible();
  }
};

}  // namespace

class TestFormKit : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void escape_data() {
    QTest::addColumn<bool>("ignored");
    QTest::newRow("closes") << false;
    QTest::newRow("ignored") << true;
  }
  // Escape in a box closes the form, through its close handler, unless the
  // form ignores Escape.
  void escape() {
    QFETCH(bool, ignored);
    CountingForm form(ignored ? FormDialog::Escape::Ignored : FormDialog::Escape::Closes);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    form.box->setFocus();
    QTest::keyClick(form.box, Qt::Key_Escape);
    QCOMPARE(form.isVisible(), ignored);
    QCOMPARE(form.closes, ignored ? 0 : 1);
    if (ignored) {
      form.accept();
      QCOMPARE(form.closes, 1);
      QCOMPARE(form.result(), int(QDialog::Accepted));
    }
  }

  void formShow_data() {
    QTest::addColumn<int>("when");
    QTest::addColumn<int>("shows");
    QTest::newRow("never") << int(FormDialog::Show::Never) << 0;
    QTest::newRow("once") << int(FormDialog::Show::Once) << 1;
    QTest::newRow("every") << int(FormDialog::Show::Every) << 3;
  }
  // Shown three times (a modal run among them): the show handler runs as the
  // form asked, with the window already visible.
  void formShow() {
    QFETCH(int, when);
    QFETCH(int, shows);
    ShowingForm form{FormDialog::Show(when)};
    form.show();
    form.hide();
    form.show();
    form.hide();
    QTimer::singleShot(0, &form, [&form] { form.reject(); });
    form.exec();
    QCOMPARE(form.shows, shows);
    QCOMPARE(form.visibleAtShow, shows > 0);
  }

  void namedControls() {
    QWidget parent;
    QLineEdit* password = namedEdit(&parent, "edtMM", 8, true);
    QCOMPARE(password->objectName(), QStringLiteral("edtMM"));
    QCOMPARE(password->maxLength(), 8);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(parent.findChild<QLineEdit*>(QStringLiteral("edtMM")), password);
    QCOMPARE(namedEdit(&parent, "edtBH", 4)->echoMode(), QLineEdit::Normal);
  }

  void enter_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("enter");
    QTest::newRow("Return") << int(QEvent::KeyPress) << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(QEvent::KeyPress) << int(Qt::Key_Enter) << true;
    QTest::newRow("Tab") << int(QEvent::KeyPress) << int(Qt::Key_Tab) << false;
    QTest::newRow("Return released") << int(QEvent::KeyRelease) << int(Qt::Key_Return) << false;
  }
  void enter() {
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(bool, enter);
    const QKeyEvent event(QEvent::Type(type), key, Qt::NoModifier);
    QCOMPARE(isEnterPress(&event), enter);
    QCOMPARE(isEnterKey(key), key != Qt::Key_Tab);
  }
};

QTEST_MAIN(TestFormKit)
#include "tst_formkit.moc"
