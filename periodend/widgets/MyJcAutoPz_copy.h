#pragma once
// TfrmJcAutoPz_copy: copies ticked automatic-voucher definitions into the
// set the list shows (AutoPzCopyTargetDb), from an accounting system's
// templates or from another set. The copy is all or nothing and names the
// accounts the set's chart lacks before anything is written
// (periodend/AutoVoucherStore.h).

#include <QList>
#include <QPointer>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "periodend/AutoVoucherStore.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class RadioGroup;

class TfrmJcAutoPz_copy : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcAutoPz_copy(QWidget* parent = nullptr);
  ~TfrmJcAutoPz_copy() override;

  QLabel* pnl_title = nullptr;
  RadioGroup* rdoGrpFrm = nullptr;  // 0 从某制度复制, 1 从某账套复制
  QComboBox* cmbZT_frm = nullptr;
  QLabel* lblkjgs_frm = nullptr;
  QLabel* lblKjzd_frm = nullptr;
  QListWidget* chkLstAutoMc_frm = nullptr;
  QLabel* lblZT_to = nullptr;
  QLabel* lblKjgs_to = nullptr;
  QLabel* lblKjzd_to = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;

  void rdoGrpFrmClick();
  void cmbZT_frmSelect();
  void btnYESClick();
  void btnNOClick();

 protected:
  void FormClose() override;

 private:
  bool FromTemplate() const;

  DbQuery m_sets;
  QList<autovoucherstore::TemplateSystem> m_systems;
};

extern QPointer<TfrmJcAutoPz_copy> frmJcAutoPz_copy;
