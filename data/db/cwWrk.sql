-- cwWrk.mdb, the account-set template: every account-set database starts as
-- a copy of it. Locked with the account-set password. Empty but for the
-- three account groups of the budget rules; the saved queries are in
-- cwWrk.queries.

-- Voucher lines. A voucher is the lines of one (year, month, pzh).
CREATE TABLE pzGL (
  ID      counter PRIMARY KEY,
  [year]  short DEFAULT 0,
  [month] short DEFAULT 0,
  [day]   short DEFAULT 0,
  pzh     short DEFAULT 0,
  pzh2    short DEFAULT 0,
  XhinPzh short DEFAULT 0,
  fjs     short DEFAULT 0,
  zy      text(120),
  kjdm    text(20),
  kjsx    byte DEFAULT 0,
  fzdm1   long DEFAULT 0,
  fzdm2   long DEFAULT 0,
  fzsx    byte DEFAULT 0,
  qtxx1   text(20),
  qtxx2   text(10),
  jfSL    double DEFAULT 0,
  jfDJ    double DEFAULT 0,
  jfJE    double DEFAULT 0,
  dfSL    double DEFAULT 0,
  dfDJ    double DEFAULT 0,
  dfJE    double DEFAULT 0,
  IsAuto  bit,
  IsCheck bit,
  IsJZ    bit,
  zdRen   text(8),
  shRen   text(8),
  jzRen   text(8),
  zgRen   text(8),
  bz      text(20)
);
-- Every book reads a year's lines by account range, every voucher window a
-- month's vouchers by number.
CREATE INDEX pzGL_kjdm ON pzGL (kjdm, [year]);
-- The balances and the ledgers read a year's lines by account and item from
-- this index alone, never from the table: at millions of lines the table's
-- rows lie scattered and a ledger would read a page for each of them.
CREATE INDEX pzGL_balance ON pzGL ([year], kjdm, fzdm1, [month], [day], pzh, fjs, zy, jfSL, jfJE, dfSL, dfJE, kjsx);
CREATE INDEX pzGL_pzh ON pzGL ([year], [month], pzh);
-- A month's lines by account and item, also for the vouchers before one: the
-- month's movements of every balance and the line balances of voucher entry
-- read a twelfth of the year, already in the order they are grouped in.
CREATE INDEX pzGL_month ON pzGL ([year], [month], kjdm, fzdm1, pzh, jfSL, jfJE, dfSL, dfJE);

-- Chart of accounts; codes are unique.
CREATE TABLE kjkmGL (
  ID   counter PRIMARY KEY,
  dm   text(20),
  mc   text(50),
  py   text(30),
  wb   text(30),
  jc   byte DEFAULT 0,
  mj   bit,
  lb   byte DEFAULT 0,
  fx   byte DEFAULT 0,
  sx   byte DEFAULT 0,
  flMc text(20),
  hb   bit,
  dj   byte DEFAULT 0,
  bz   text(20)
);
CREATE UNIQUE INDEX kjkmGL_dm ON kjkmGL (dm);

-- Auxiliary items, with the fixed-asset and amortisation settings in f_.
CREATE TABLE fzkmGL (
  ID         counter PRIMARY KEY,
  bh         byte DEFAULT 0,
  mc         text(50),
  sx         byte DEFAULT 0,
  wbMC       text(20),
  xh         text(8),
  py         text(40),
  wb         text(40),
  flMc       text(20),
  pause      bit,
  dwmc       text(50),
  address    text(50),
  bankdetail text(30),
  bankNo     text(30),
  Ren        text(8),
  tel        text(20),
  fax        text(20),
  eMail      text(20),
  bz         text(20),
  f_y1       short DEFAULT 0,
  f_m1       short DEFAULT 0,
  f_y2       short DEFAULT 0,
  f_m2       short DEFAULT 0,
  f_per_per  double DEFAULT 0,
  f_kjdm     text(20),
  f_fzdm1    long DEFAULT 0,
  f_no       text(20),
  f_lb       text(20),
  f_firm     text(40),
  f_buy_y    short DEFAULT 0,
  f_buy_m    short DEFAULT 0,
  f_use_y    short DEFAULT 0,
  f_resi_v   double DEFAULT 0,
  f_fzdm0    long DEFAULT 0,
  f_depart   text(20),
  f_deprmode text(20),
  f_addmode  text(20),
  f_status   text(20),
  f_tmp      text(20)
);

-- Opening balances: one row per account and item for the start month, and
-- for month 1 of each later year.
CREATE TABLE yeGL (
  ID      counter PRIMARY KEY,
  [year]  short DEFAULT 0,
  [month] short DEFAULT 0,
  kjdm    text(20),
  fzdm1   long DEFAULT 0,
  kjsx    byte DEFAULT 0,
  fzsx    byte DEFAULT 0,
  ncJE    double DEFAULT 0,
  jfjeLJ  double DEFAULT 0,
  dfjeLJ  double DEFAULT 0,
  JE      double DEFAULT 0,
  ncSL    double DEFAULT 0,
  jfslLJ  double DEFAULT 0,
  dfslLJ  double DEFAULT 0,
  SL      double DEFAULT 0
);
-- An account's opening rows of a year, and the one of an item among them.
CREATE INDEX yeGL_kjdm ON yeGL (kjdm, [year], fzdm1);

-- Voucher templates (bh 1 to 125) and fetch schemes (126 to 255).
CREATE TABLE pzmodelMcGL (
  id counter PRIMARY KEY,
  bh short DEFAULT 0,
  mc text(40),
  py text(40),
  wb text(40)
);

CREATE TABLE pzmodelDyGL (
  id    counter PRIMARY KEY,
  bh    short DEFAULT 0,
  zy    text(120),
  kjdm  text(20),
  fzdm1 long DEFAULT 0,
  qtxx1 text(20),
  jfSL  double DEFAULT 0,
  jfDJ  double DEFAULT 0,
  jfJE  double DEFAULT 0,
  dfSL  double DEFAULT 0,
  dfDJ  double DEFAULT 0,
  dfJE  double DEFAULT 0
);

-- Period-end automatic vouchers and their lines.
CREATE TABLE pzautoMcGL2 (
  id          counter PRIMARY KEY,
  xh          short DEFAULT 0,
  bh          short DEFAULT 0,
  LB          text(20),
  zy0         text(120),
  fjs         short DEFAULT 0,
  iWhere      short DEFAULT 0,
  iWhen       short DEFAULT 0,
  beginY      short DEFAULT 0,
  beginM      short DEFAULT 0,
  endY        short DEFAULT 0,
  endM        short DEFAULT 0,
  km_sp       text(20),
  km_sr       text(20),
  km_cb       text(20),
  km_cb_Fzdm1 long DEFAULT 0,
  km_dj       short DEFAULT 0,
  toKjdm      text(20),
  toKjfx      short DEFAULT 0,
  toFzdm1     long DEFAULT 0,
  toUseYe     short DEFAULT 0,
  bz          text(20)
);

CREATE TABLE pzautoDyGL2 (
  id         counter PRIMARY KEY,
  bh         short DEFAULT 0,
  zdy_XhInBH short DEFAULT 0,
  zdy_zy1    text(120),
  zdy_Kjdm   text(20),
  zdy_Fzdm1  long DEFAULT 0,
  zdy_jfje   text(255),
  zdy_dfje   text(255),
  zdy_jfsl   text(255),
  zdy_dfsl   text(255),
  fromKjdm   text(20),
  fromKjfx   short DEFAULT 0,
  fromFzdm1  long DEFAULT 0,
  bz         text(20)
);

-- Conditional automatic vouchers (tax and similar).
CREATE TABLE pzautoMcGL2_1 (
  id              counter PRIMARY KEY,
  bh              short DEFAULT 0,
  xh              short DEFAULT 0,
  zy1             text(120),
  condi_if        short DEFAULT 0,
  condi_kjdmStr   text(255),
  condi_op        text(50),
  condi_fetchMode short DEFAULT 0,
  condi_calcMode  short DEFAULT 0,
  condi_p1        double DEFAULT 0,
  condi_p2        double DEFAULT 0,
  condi_p3        double DEFAULT 0,
  condi_r1        double DEFAULT 0,
  condi_r2        double DEFAULT 0,
  condi_r3        double DEFAULT 0,
  num_kjdmStr     text(255),
  num_op          text(50),
  num_fetchMode   short DEFAULT 0,
  num_neg_is_0    short DEFAULT 0,
  num_calcMode    short DEFAULT 0,
  num_p1          double DEFAULT 0,
  num_p2          double DEFAULT 0,
  num_p3          double DEFAULT 0,
  num_p4          double DEFAULT 0,
  num_p5          double DEFAULT 0,
  num_r1          double DEFAULT 0,
  num_r2          double DEFAULT 0,
  num_r3          double DEFAULT 0,
  num_r4          double DEFAULT 0,
  num_r5          double DEFAULT 0,
  num_roundTo     short DEFAULT 0,
  jf_Kjdm         text(20),
  jf_Kjsx         short DEFAULT 0,
  jf_Fzdm1        long DEFAULT 0,
  df_Kjdm         text(20),
  df_Kjsx         short DEFAULT 0,
  df_Fzdm1        long DEFAULT 0,
  f1              text(20),
  f2              text(20),
  f3              text(20),
  bz              text(20)
);

-- Data-check rules.
CREATE TABLE pzCheckGL (
  id           counter PRIMARY KEY,
  xh           short DEFAULT 0,
  [mode]       short DEFAULT 0,
  kjdm         text(20),
  kjsx         short DEFAULT 0,
  fzdm1        long DEFAULT 0,
  op_limitMode short DEFAULT 0,
  op_p1        double DEFAULT 0,
  op_p2        double DEFAULT 0,
  op_memo      text(80),
  bz           text(20)
);

-- Budget-entry matching rules, their lines and the account groups.
CREATE TABLE pz2pzMcGL (
  id         counter PRIMARY KEY,
  bh         short DEFAULT 0,
  xh         short DEFAULT 0,
  addMode    short DEFAULT 0,
  pause      bit,
  zy0        text(120),
  py         text(40),
  wb         text(40),
  zy_yes1    text(10),
  zy_yes2    text(10),
  zy_no      text(10),
  bz         text(20),
  CreateTime datetime
);

CREATE TABLE pz2pzDyGL (
  id      counter PRIMARY KEY,
  bh      short DEFAULT 0,
  xh      short DEFAULT 0,
  jd      text(6),
  kjdm    text(20),
  fzdm1   long DEFAULT 0,
  jd2     text(6),
  kjdm2   text(20),
  fzdm1_2 long DEFAULT 0,
  je2Calc text(255),
  bz      text(20)
);

CREATE TABLE pz2pzKmGL (
  id    counter PRIMARY KEY,
  LB    text(20),
  kjdm1 text(20),
  kjdm2 text(20),
  kjdm3 text(20),
  kjdm4 text(20),
  kjdm5 text(20),
  kjdm6 text(20),
  kjdm7 text(20),
  kjdm8 text(20),
  bz    text(20)
);

INSERT INTO pz2pzKmGL (LB, kjdm1, kjdm2, kjdm3) VALUES ('1', '100101', '100201', '1021');
INSERT INTO pz2pzKmGL (LB, kjdm1, kjdm2, kjdm3) VALUES ('1', '1211', '1212', '1214');
INSERT INTO pz2pzKmGL (LB, kjdm1, kjdm2, kjdm3) VALUES ('1', '2301', '2302', '2305');

-- Spreadsheet import settings.
CREATE TABLE import_mainGL (
  ID           counter PRIMARY KEY,
  LB           short DEFAULT 0,
  header_row   short DEFAULT 0,
  content_rows short DEFAULT 0,
  kjdm_yh      text(20),
  kjsx_yh      byte DEFAULT 0,
  fzdm1_yh     long DEFAULT 0,
  fzsx_yh      byte DEFAULT 0,
  pz1_genMode  short DEFAULT 0,
  pz1_fld1     text(30),
  pz1_fld2     text(30),
  zy_str       text(120),
  rq_genMode   short DEFAULT 0,
  fjs          short DEFAULT 0,
  bz           text(20)
);

CREATE TABLE import_col2fldGL (
  ID        counter PRIMARY KEY,
  LB        short DEFAULT 0,
  db_fld    text(20),
  db_fldmc  text(30),
  xls_colno short DEFAULT 0,
  xls_colmc text(50),
  memo1     text(30)
);

CREATE TABLE import_FL_GL (
  ID           counter PRIMARY KEY,
  LB           short DEFAULT 0,
  fx           short DEFAULT 0,
  kmlb         text(20),
  kjdm         text(20),
  kjsx         short DEFAULT 0,
  je_memo      text(20),
  je_fetchMode short DEFAULT 0,
  je_col1      text(20),
  je_col2      text(20),
  je_op_1      text(4),
  je_op_2      text(4),
  je_num1      double DEFAULT 0,
  je_num2      double DEFAULT 0,
  je_num3      double DEFAULT 0,
  bz           text(20)
);

CREATE TABLE import_fz_1to1GL (
  ID              counter PRIMARY KEY,
  fzBH            byte DEFAULT 0,
  xls_fld1        text(50),
  xls_fld2        text(50),
  xls_sp_unit     text(20),
  parse_mc        text(50),
  fzkmmc          text(50),
  fzdm1           long DEFAULT 0,
  xls_SL_multiply double DEFAULT 0,
  bz              text(20)
);

CREATE TABLE import_row2kmGL (
  ID         counter PRIMARY KEY,
  LB         short DEFAULT 0,
  rq         text(30),
  dfmc       text(50),
  je1        double DEFAULT 0,
  je2        double DEFAULT 0,
  sp_mc      text(50),
  sp_gg      text(30),
  sp_unit    text(20),
  SL         double DEFAULT 0,
  WB         double DEFAULT 0,
  HL         double DEFAULT 0,
  zy         text(120),
  bank_io    byte DEFAULT 0,
  fzdm1_dfmc long DEFAULT 0,
  fzdm1_sp   long DEFAULT 0,
  to_kjdm    text(20),
  to_kjsx    short DEFAULT 0,
  to_fzdm1   long DEFAULT 0,
  to_fzkmmc  text(50),
  to_kjdm2   text(20),
  to_kjsx2   short DEFAULT 0,
  to_kjdm3   text(20),
  to_kjsx3   short DEFAULT 0,
  bz         text(20)
);

-- Kept in the file and carried along by the upgrade; read by nothing.
CREATE TABLE flGL (
  ID      counter PRIMARY KEY,
  [table] text(20),
  mc      text(40),
  xh      text(8),
  py      text(40),
  wb      text(40),
  bz      text(20)
);

CREATE TABLE bbmcGL (
  id    counter PRIMARY KEY,
  bh    byte DEFAULT 0,
  mc    text(40),
  xh    text(8),
  py    text(40),
  wb    text(40),
  pause bit,
  bz    text(20)
);

CREATE TABLE bbdyGL (
  id        counter PRIMARY KEY,
  bh        byte DEFAULT 0,
  [row]     short DEFAULT 0,
  [col]     short DEFAULT 0,
  formula   text(250),
  frame     byte DEFAULT 0,
  fontName  text(40),
  fontStyle text(4),
  fontSize  text(10)
);

CREATE TABLE bbnrGL (
  id      counter PRIMARY KEY,
  bh      byte DEFAULT 0,
  [year]  short DEFAULT 0,
  [month] short DEFAULT 0,
  month2  short DEFAULT 0,
  [row]   short DEFAULT 0,
  [col]   short DEFAULT 0,
  data    text(250)
);

@queries cwWrk.queries
