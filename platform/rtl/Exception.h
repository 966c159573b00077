#pragma once

#include <stdexcept>
#include <string>

// Base of the run-time errors; Message() is the text shown to the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& msg) : std::runtime_error(msg), msg_(msg) {}

    const std::string& Message() const noexcept { return msg_; }
    void SetMessage(const std::string& msg) { msg_ = msg; }
    const char* what() const noexcept override { return msg_.c_str(); }

    // Class name as the error reports show it ("Tipo: ...").
    virtual std::string ClassName() const { return "Exception"; }

private:
    std::string msg_;
};

#define KORVEL_EXCEPTION_CLASS(Name, Base)                                                                             \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        std::string ClassName() const override { return #Name; }                                                       \
    }

// Silent abort of an operation: callers catch it and show nothing.
KORVEL_EXCEPTION_CLASS(EAbort, Exception);
// A text or value that does not convert (numbers, dates, variants).
KORVEL_EXCEPTION_CLASS(EConvertError, Exception);
// A variant that cannot be converted to the asked type.
KORVEL_EXCEPTION_CLASS(EVariantTypeCastError, Exception);
// File and stream failures.
KORVEL_EXCEPTION_CLASS(EInOutError, Exception);
KORVEL_EXCEPTION_CLASS(EStreamError, Exception);
KORVEL_EXCEPTION_CLASS(EFCreateError, EStreamError);
KORVEL_EXCEPTION_CLASS(EFOpenError, EStreamError);
// A read or write that the system refused part-way (the message names the file and the system's reason).
KORVEL_EXCEPTION_CLASS(EReadError, EStreamError);
KORVEL_EXCEPTION_CLASS(EWriteError, EStreamError);
// Index out of range in a list.
KORVEL_EXCEPTION_CLASS(EListError, Exception);
// Arithmetic faults.
KORVEL_EXCEPTION_CLASS(EZeroDivide, Exception);
KORVEL_EXCEPTION_CLASS(EOverflow, Exception);
KORVEL_EXCEPTION_CLASS(EOutOfMemory, Exception);
// An INI file that cannot be written.
KORVEL_EXCEPTION_CLASS(EIniFileException, Exception);

// Class name of any exception: ours report their own, others their demangled type.
std::string ExceptionClassName(const std::exception& e);
