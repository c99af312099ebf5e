#include "foundation/widgets/SharedPickers.h"

#include <QDialog>

QPointer<QDialog> frmSelectKm2;
QPointer<QDialog> frmSelect2;

void FreeSharedPickers() {
  delete frmSelectKm2.data();
  frmSelectKm2 = nullptr;
  delete frmSelect2.data();
  frmSelect2 = nullptr;
}
