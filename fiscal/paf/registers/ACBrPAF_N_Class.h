#pragma once

#include "fiscal/paf/registers/ACBrPAF_N.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <functional>
#include <memory>
#include <string>

// Writer of the N file: the program's files with their MD5 digests.
class TPAF_N : public TACBrTXTClass {
public:
    // The MD5 digest of a file in hexadecimal; throws when the file cannot be read.
    using TOrigemMD5 = std::function<std::string(const std::string& Caminho)>;

    // Without a digest source the digests come from the EAD signer.
    explicit TPAF_N(TOrigemMD5 OrigemMD5 = {});
    ~TPAF_N() override;

    TRegistroN1& RegistroN1() { return *FRegistroN1; }
    TRegistroN2& RegistroN2() { return *FRegistroN2; }
    TRegistroN3List& RegistroN3() { return *FRegistroN3; }
    TRegistroN9& RegistroN9() { return *FRegistroN9; }

    // Drops the records and creates them anew with the counter at 0; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroN1();
    void WriteRegistroN2();
    // Completes each missing digest from its file (a bare name is looked for in the program's folder) and
    // keeps it in the record; a file that cannot be read gives 32 zeros.
    void WriteRegistroN3();
    void WriteRegistroN9();

    // Loads an N file written by this writer back into N1, N2 and a new N3 list.
    void LerDadosArquivo(const std::string& Arquivo);

private:
    TOrigemMD5 FOrigemMD5;
    std::unique_ptr<TRegistroN1> FRegistroN1;
    std::unique_ptr<TRegistroN2> FRegistroN2;
    std::unique_ptr<TRegistroN3List> FRegistroN3;
    std::unique_ptr<TRegistroN9> FRegistroN9;
};
