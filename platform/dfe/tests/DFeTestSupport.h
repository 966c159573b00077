#pragma once

#include <string>

namespace dfetest {

std::string DataPath(const std::string& name);
std::string ReadData(const std::string& name);
// The installed official schemas (scripts/setup); missing, the tests fail.
std::string SchemaFolder();
std::string WriteTemp(const std::string& text, const std::string& suffix = ".xml");
// xmlsec1 and xmllint, run as independent checks.
bool Xmlsec1Verifies(const std::string& text, std::string& output);
bool XmllintAccepts(const std::string& text, std::string& output);

} // namespace dfetest
