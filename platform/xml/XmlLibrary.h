#pragma once

#include <string>

// libxml2 and xmlsec1 set up once per process; every entry point of this layer calls it first.
// Outside resources are never fetched: the entity loader refuses every network address, and local
// files unless the calling thread has opened a TLocalFilesAllowed scope (schema loading does).
void EnsureXmlLibrary();

class TLocalFilesAllowed {
public:
    TLocalFilesAllowed();
    ~TLocalFilesAllowed();
    TLocalFilesAllowed(const TLocalFilesAllowed&) = delete;
    TLocalFilesAllowed& operator=(const TLocalFilesAllowed&) = delete;
    // Addresses the loader refused on this thread inside the scope, one per line.
    const std::string& Refused() const;
};

// The last error xmlsec1 reported on this thread ("" when none), and clearing it.
std::string TakeXmlSecError();
