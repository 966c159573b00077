#pragma once

#include "platform/db/DbTypes.h"
#include "platform/rtl/Variant.h"

#include <string>

class TDataSet;
class TDbQuery;

// A named source of rows for a report: the report walks it and reads fields of the current row.
class TReportPipeline {
public:
    explicit TReportPipeline(std::string name) : name_(std::move(name)) {}
    virtual ~TReportPipeline() = default;
    TReportPipeline(const TReportPipeline&) = delete;
    TReportPipeline& operator=(const TReportPipeline&) = delete;

    const std::string& Name() const { return name_; }
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    // True after Next on the last row, which stays current.
    virtual bool Eof() const = 0;
    virtual bool IsEmpty() const = 0;
    // Raise EReportError naming the pipeline and the field when the field does not exist.
    virtual Variant Value(const std::string& field) = 0;
    virtual TFieldType FieldType(const std::string& field) = 0;
    // The text as the source shows it (a dataset field's own display format).
    virtual std::string DisplayText(const std::string& field) = 0;
    // Raw contents (a picture in a binary field).
    virtual std::string Bytes(const std::string& field) = 0;

private:
    std::string name_;
};

// Over a dataset of the screens (an open one; a closed one is opened when the report starts).
class TDataSetPipeline final : public TReportPipeline {
public:
    TDataSetPipeline(std::string name, TDataSet& dataSet) : TReportPipeline(std::move(name)), ds_(dataSet) {}
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override;
    bool IsEmpty() const override;
    Variant Value(const std::string& field) override;
    TFieldType FieldType(const std::string& field) override;
    std::string DisplayText(const std::string& field) override;
    std::string Bytes(const std::string& field) override;

private:
    TDataSet& ds_;
};

// Over a query's result.
class TQueryPipeline final : public TReportPipeline {
public:
    TQueryPipeline(std::string name, TDbQuery& query) : TReportPipeline(std::move(name)), q_(query) {}
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override;
    bool IsEmpty() const override;
    Variant Value(const std::string& field) override;
    TFieldType FieldType(const std::string& field) override;
    std::string DisplayText(const std::string& field) override;
    std::string Bytes(const std::string& field) override;

private:
    TDbQuery& q_;
};
