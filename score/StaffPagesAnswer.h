#pragma once

#include <string>
#include <vector>

#include <rapidjson/document.h>

// The staff-pages request "/song/pu" that both score views send, and what
// they take from its answer.

constexpr const char* kStaffPagesTag = "TAG_STAFF";

// Service base address + "/song/pu?puId=" + the id read as an integer, so
// nothing of the id text but its number reaches the query.
std::string staffPagesUrl(const std::string& puId);

// The page URLs of a successful answer ("errorCode" 0 and a non-empty
// "pu"."imgs" array of texts, elements of another kind skipped); false for
// every other answer, which the score views show as a failure.
bool readStaffPageUrls(const rapidjson::Value& answer, std::vector<std::string>& urls);
