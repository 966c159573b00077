#pragma once

#include "platform/xml/TXMLDocument.h"

#include <memory>
#include <string>
#include <vector>

struct TXMLValidationError {
    std::string Element; // name of the element the error is about ("" when none)
    std::string Path;
    int Line = 0;
    std::string Message; // libxml2's text
};

// A compiled XSD: the main file and what it includes or imports, from disk only (never the
// network). Compiled once per path and shared read-only between threads.
class TXMLSchemaSet {
public:
    // Raises EXMLError when the schema or one of its parts cannot be read, or names a remote location.
    static std::shared_ptr<const TXMLSchemaSet> Load(const std::string& mainXsdPath);
    ~TXMLSchemaSet();
    TXMLSchemaSet(const TXMLSchemaSet&) = delete;
    TXMLSchemaSet& operator=(const TXMLSchemaSet&) = delete;

    const std::string& Path() const { return FPath; }
    // Every error, in the validator's order; empty when the document is valid.
    std::vector<TXMLValidationError> Validate(const TXMLDocument& document) const;

private:
    struct TImpl;
    explicit TXMLSchemaSet(std::string path, std::unique_ptr<TImpl> impl);
    std::string FPath;
    std::unique_ptr<TImpl> FImpl;
};
