// What the fake text-message service was asked, read back: a field of a
// request's form body, and the texts sent now (without a moment).
#pragma once

#include <map>
#include <string>

#include "fake_sms_service.h"

namespace textedrequeststest {

// The value of `key` in a form body ("" where it has none), as sent.
inline std::string Field(const std::string& body, const std::string& key) {
  const size_t at = body.find(key + "=");
  if (at == std::string::npos) return {};
  const size_t from = at + key.size() + 1, end = body.find('&', from);
  return body.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The texts sent now (no moment), by the first letter of their content.
inline std::map<std::string, int> TextedNow(const smstest::FakeSmsService& service) {
  std::map<std::string, int> texted;
  for (const smstest::RecordedRequest& r : service.Requests())
    if (r.path == "/edeeserver/sendSMS.do" && Field(r.body, "TimeStamp").empty())
      ++texted[Field(r.body, "MsgContent").substr(0, 1)];
  return texted;
}

}  // namespace textedrequeststest
