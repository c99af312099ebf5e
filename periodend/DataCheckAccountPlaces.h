#pragma once
// The data check's look at the places of a set that name an account code
// (reports/AccountPlaces.h): every place left naming a code the chart no
// longer has is named, with its sheet and cell, rule or item. The automatic
// vouchers' own accounts and the fixed-asset and amortisation items are
// left to their stages; the budget rules count only in a government set. A
// code under an account that has no sub-account at all names one the set
// may yet add, and a run of digits in a formula that is no code's length a
// number: neither is told.

class DataCheckRun;

void CheckAccountPlaces(DataCheckRun& run);
