// Stages not yet written; each block goes when its stage's file lands.
#include "periodend/DataCheck.h"
#include "periodend/DataCheckStages.h"

void DataCheckStage10(DataCheckRun&) {}

void DataCheckStage15(DataCheckRun&) {}

void DataCheckStage17(DataCheckRun&) {}

void DataCheckStage18(DataCheckRun&) {}
