#pragma once
// The stages of the data check, in the order the run calls them. Each reads
// the run state and the set's database, writes its findings to the memo and
// makes its repairs through DataCheckRun (periodend/DataCheck.h).

class DataCheckRun;

void DataCheckStage1(DataCheckRun& run);   // 账套概况
void DataCheckStage2(DataCheckRun& run);   // 规范数据
void DataCheckStage3(DataCheckRun& run);   // 会计科目
void DataCheckStage4(DataCheckRun& run);   // 辅助科目
void DataCheckStage5(DataCheckRun& run);   // 属性一致
void DataCheckStage6(DataCheckRun& run);   // 固定资产
void DataCheckStage7(DataCheckRun& run);   // 摊销预提
void DataCheckStage8(DataCheckRun& run);   // 年初数据
void DataCheckStage9(DataCheckRun& run);   // 自动凭证
void DataCheckStage10(DataCheckRun& run);  // 报表
void DataCheckStage11(DataCheckRun& run);  // 收支科目
void DataCheckStage12(DataCheckRun& run);  // 借贷余
void DataCheckStage13(DataCheckRun& run);  // 共用辅助
void DataCheckStage14(DataCheckRun& run);  // 凭证
void DataCheckStage15(DataCheckRun& run);  // 自定义
void DataCheckStage16(DataCheckRun& run);  // 业务逻辑
void DataCheckStage17(DataCheckRun& run);  // 重排凭证
void DataCheckStage18(DataCheckRun& run);  // 最后凭证
