/*
 * Holds the SQL text that creates the database's tables and four of its indexes, and turns a
 * table's entry into a finished statement. A table statement carries a "%s" that
 * SchemaCreateStatement fills with the entry's name, while the index statements are complete and
 * spell their table out. A table renamed in the first array must therefore be renamed in the
 * second too.
 */
#include "app/data/schema.h"

// The texts are exact, including "extendionname", "nam6" and the mixed case
// of the type words: existing files were made by them.
const SchemaTable kSchemaTables[kSchemaTableCount] = {
    {u"THINGS",
     u"CREATE TABLE %s(tid COUNTER PRIMARY KEY,workname TEXT(80),worktype INTEGER,starttime DATETIME,remarks "
     u"TEXT(10))"},
    {u"USERS", u"CREATE TABLE %s(uid COUNTER PRIMARY KEY,username TEXT(40),pwd TEXT(20),safety TEXT(20))"},
    {u"FINANCIAL",
     u"CREATE TABLE %s(fiid LONG,Item TEXT(30),income SINGLE,expenditure SINGLE,remarks TEXT(40),taid LONG)"},
    {u"STATISTICS",
     u"CREATE TABLE %s(sid COUNTER PRIMARY KEY,taid LONG,name1 TEXT(20),data1 FLOAT,name2 TEXT(20),data2 FLOAT,"
     u"name3 TEXT(20),data3 FLOAT,name4 TEXT(20),data4 FLOAT,name5 TEXT(20),data5 FLOAT,nam6 TEXT(20),data6 FLOAT)"},
    {u"FILES", u"CREATE TABLE %s(fid COUNTER PRIMARY KEY,filename TEXT(40),extendionname TEXT(5),taid LONG)"},
    {u"REMIND",
     u"CREATE TABLE %s(rid COUNTER PRIMARY KEY,content TEXT(60),RemindDate DATETIME,RemindTime DATETIME,"
     u"NumberOfTimes LONG,separation LONG,executenumber integer,message logical,effect logical,submitted logical,"
     u"sendnumber INTEGER,phonenumber TEXT(13),taid LONG,remarks TEXT(10))"},
    {u"DETAILS", u"CREATE TABLE %s(did COUNTER PRIMARY KEY,no1 BYTE,taid LONG,detail MEMO)"},
    {u"TASK",
     u"CREATE TABLE %s(taid COUNTER PRIMARY KEY,tasktitle TEXT(40),personnel TEXT(30),place TEXT(20),"
     u"tasktime DATETIME,brief TEXT(255),tid LONG,tasktype INTEGER,remark TEXT(10))"},
};

// None is UNIQUE, and none may be: several files, reminders or financial rows can carry the same
// taid.
const char16_t* const kSchemaIndexes[kSchemaIndexCount] = {
    u"CREATE INDEX DETAILS_taid ON DETAILS(taid)",
    u"CREATE INDEX FILES_taid ON FILES(taid)",
    u"CREATE INDEX REMIND_taid ON REMIND(taid)",
    u"CREATE INDEX FINANCIAL_taid ON FINANCIAL(taid)",
};

CString SchemaCreateStatement(const SchemaTable& table) {
  // Joined, not formatted: the statement is the text as written.
  CString statement(table.statement);
  // Works on the local copy, so the constant table keeps its placeholder: "CREATE TABLE %s(uid
  // ..." comes out as "CREATE TABLE USERS(uid ...".
  statement.Replace(u"%s", table.name);
  return statement;
}
