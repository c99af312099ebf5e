// Stages not yet written; each block goes when its stage's file lands.
#include "periodend/DataCheck.h"
#include "periodend/DataCheckStages.h"

void DataCheckStage1(DataCheckRun&) {}

void DataCheckStage2(DataCheckRun&) {}

void DataCheckStage3(DataCheckRun&) {}

void DataCheckStage4(DataCheckRun&) {}

void DataCheckStage5(DataCheckRun&) {}

void DataCheckStage8(DataCheckRun&) {}

void DataCheckStage11(DataCheckRun&) {}

void DataCheckStage12(DataCheckRun&) {}

void DataCheckStage13(DataCheckRun&) {}

void DataCheckStage14(DataCheckRun&) {}

void DataCheckStage16(DataCheckRun&) {}
