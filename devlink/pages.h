// Paged queries of persons and pass records: requests, page reading,
// delivery to the page callbacks and the follow-up requests.
#pragma once

#include <string>

#include "include/Devlinka.h"
#include "records.h"

namespace devlink {

struct Slot;
struct Message;

int queryPersonCallBack(int handle, DvkPersonPageCallback cb, void* user);
int queryPerson(int handle, const T_PersonQueryCond* cond);
int personGetInfoTotal(int handle, const T_PersonQueryCond* cond);
int queryRecordCallBack(int handle, DvkRecordPageCallback cb, void* user);
int faceRecordQuery(int handle, const T_RecordQueryCond* cond);
int recordGetInfoTotal(int handle, const T_RecordQueryCond* cond);

// Page readers; the arrays and pictures they attach are freed with freePage.
int parsePersonPage(const std::string& body, std::uint32_t expectedPage, const PictureFetch& fetch,
                    T_PersonQueryInfo& page, const char* fn);
int parseRecordPage(const std::string& body, const PictureFetch& fetch, T_RecordQueryInfo& page, const char* fn);
void freePage(T_PersonQueryInfo& page);
void freePage(T_RecordQueryInfo& page);

// Response thread: one page report.
void handlePersonPage(Slot& s, const Message& m);
void handleRecordPage(Slot& s, const Message& m);

}  // namespace devlink
