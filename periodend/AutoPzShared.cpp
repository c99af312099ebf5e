#include "periodend/AutoPzShared.h"

QString AutoPzDbName;
QString AutoPzSetName;
QString AutoPzSetCodeRule;
QString AutoPzSetSystem;
int AutoPzSetStartYear = 0, AutoPzSetStartMonth = 0;
int AutoPzSetBookYear = 0, AutoPzSetBookMonth = 0;
AutoVoucherHead AutoPzCurrent;

QString AutoPzCopyTargetDb;
QString AutoPzCopySystem;
QString AutoPzCopySourceDb;
int AutoPzCopyDone = 0;
