#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class TRegistroR04;
class TRegistroR06;
class TRegistroR07xList;

// The record a means of payment belongs to.
using TRegistroPaiR07 = std::variant<std::monostate, TRegistroR04*, TRegistroR06*, TRegistroR07xList*>;

// Means of payment of a coupon (R04) or of another document (R06).
class TRegistroR07 {
public:
    TRegistroR07() = default;
    TRegistroR07(std::string cTipoRegistroPai, TRegistroPaiR07 cRegistroPai)
        : TipoRegistroPai(std::move(cTipoRegistroPai)), RegistroPai(cRegistroPai) {}

    bool RegistroValido = true;
    int32_t CCF = 0;
    int32_t GNF = 0;
    std::string MP;
    Currency VL_PAGTO;
    std::string IND_EST;
    Currency VL_EST;
    std::string TipoRegistroPai; // "R04" or "R06"
    TRegistroPaiR07 RegistroPai; // not owned
    int32_t COO = 0;             // the payment's own
};

// Owning list of the means of payment of one parent; New gives them that parent.
class TRegistroR07List : public TRegistroList<TRegistroR07> {
public:
    TRegistroR07List(std::string cTipoRegistroPai, TRegistroPaiR07 cRegistroPai)
        : FTipoRegistroPai(std::move(cTipoRegistroPai)), FRegistroPai(cRegistroPai) {}

    TRegistroR07& New() {
        TRegistroR07& r = TRegistroList<TRegistroR07>::New();
        r.TipoRegistroPai = FTipoRegistroPai;
        r.RegistroPai = FRegistroPai;
        return r;
    }
    const std::string& TipoRegistroPai() const { return FTipoRegistroPai; }
    TRegistroPaiR07 RegistroPai() const { return FRegistroPai; }

private:
    std::string FTipoRegistroPai;
    TRegistroPaiR07 FRegistroPai;
};

// List of means of payment gathered from their parents, which keep owning them. The records made by New
// have the parent kind "x" and belong to this list.
class TRegistroR07xList {
public:
    TRegistroR07xList() = default;
    TRegistroR07xList(const TRegistroR07xList&) = delete;
    TRegistroR07xList& operator=(const TRegistroR07xList&) = delete;

    TRegistroR07& New();
    void Add(TRegistroR07& Registro) { FItens.push_back(&Registro); }
    TRegistroR07& Items(int Index) const { return *FItens.at(static_cast<size_t>(Index)); }
    int Count() const { return static_cast<int>(FItens.size()); }
    void Clear() { FItens.clear(); }
    // Stable sort by a key built once per record.
    void SortByKey(std::string (*Chave)(const TRegistroR07&));

    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

private:
    std::vector<TRegistroR07*> FItens;
    std::vector<std::unique_ptr<TRegistroR07>> FProprios;
};

// Partial totaliser of a reduction Z.
class TRegistroR03 {
public:
    bool RegistroValido = true;
    std::string TOT_PARCIAL;
    Currency VL_ACUM;
};

using TRegistroR03List = TRegistroList<TRegistroR03>;

// Reduction Z.
class TRegistroR02 {
public:
    bool RegistroValido = true;
    int32_t NUM_USU = 0;
    int32_t CRZ = 0;
    int32_t COO = 0;
    int32_t CRO = 0;
    TDateTime DT_MOV;
    TDateTime DT_EMI;
    TDateTime HR_EMI;
    Currency VL_VBD;
    std::string PAR_ECF;
    TRegistroR03List RegistroR03;
};

using TRegistroR02List = TRegistroList<TRegistroR02>;

// Item of a fiscal coupon.
class TRegistroR05 {
public:
    int32_t NUM_CONT = -1; // -1: the coupon's counter
    bool RegistroValido = true;
    int32_t NUM_ITEM = 0;
    std::string COD_ITEM;
    std::string DESC_ITEM;
    Currency QTDE_ITEM;
    std::string UN_MED;
    Currency VL_UNIT;
    Currency DESCTO_ITEM;
    Currency ACRES_ITEM;
    Currency VL_TOT_ITEM;
    std::string COD_TOT_PARC;
    std::string IND_CANC;
    Currency QTDE_CANC;
    Currency VL_CANC;
    Currency VL_CANC_ACRES;
    std::string IAT;
    std::string IPPT;
    int32_t QTDE_DECIMAL = 0;
    int32_t VL_DECIMAL = 0;
};

using TRegistroR05List = TRegistroList<TRegistroR05>;

// Fiscal coupon with its items and means of payment.
class TRegistroR04 {
public:
    TRegistroR04() = default;
    TRegistroR04(const TRegistroR04&) = delete;
    TRegistroR04& operator=(const TRegistroR04&) = delete;

    bool RegistroValido = true;
    int32_t NUM_USU = 0;
    int32_t NUM_CONT = 0;
    int32_t COO = 0;
    TDateTime DT_INI;
    Currency SUB_DOCTO;
    Currency SUB_DESCTO;
    std::string TP_DESCTO;
    Currency SUB_ACRES;
    std::string TP_ACRES;
    Currency VL_TOT;
    std::string CANC;
    Currency VL_CA;
    std::string ORDEM_DA;
    std::string NOME_CLI;
    std::string CNPJ_CPF;
    TRegistroR05List RegistroR05;
    TRegistroR07List RegistroR07{"R04", this};
};

using TRegistroR04List = TRegistroList<TRegistroR04>;

// Other document of the printer, with its means of payment.
class TRegistroR06 {
public:
    TRegistroR06() = default;
    TRegistroR06(const TRegistroR06&) = delete;
    TRegistroR06& operator=(const TRegistroR06&) = delete;

    bool RegistroValido = true;
    int32_t NUM_USU = 0;
    int32_t COO = 0;
    int32_t GNF = 0;
    int32_t GRG = 0;
    int32_t CDC = 0;
    std::string DENOM;
    TDateTime DT_FIN;
    TDateTime HR_FIN;
    TRegistroR07List RegistroR07{"R06", this};
};

using TRegistroR06List = TRegistroList<TRegistroR06>;

// Fiscal printer with the software house and the program, and its documents.
class TRegistroR01 {
public:
    bool RegistroValido = true;
    std::string NUM_FAB;
    std::string MF_ADICIONAL;
    std::string TIPO_ECF;
    std::string MARCA_ECF;
    std::string MODELO_ECF;
    std::string VERSAO_SB;
    TDateTime DT_INST_SB;
    TDateTime HR_INST_SB;
    int32_t NUM_SEQ_ECF = 0;
    std::string CNPJ;
    std::string IE;
    std::string CNPJ_SH;
    std::string IE_SH;
    std::string IM_SH;
    std::string NOME_SH;
    std::string NOME_PAF;
    std::string VER_PAF;
    std::string COD_MD5;
    TDateTime DT_INI;
    TDateTime DT_FIN;
    std::string ER_PAF_ECF;
    bool InclusaoExclusao = false;

    TRegistroR02List& RegistroR02() const { return *FRegistroR02; }
    TRegistroR04List& RegistroR04() const { return *FRegistroR04; }
    TRegistroR06List& RegistroR06() const { return *FRegistroR06; }
    // The record owns the list given and frees the one it replaces.
    void SetRegistroR02(std::unique_ptr<TRegistroR02List> Value) { FRegistroR02 = Lista(std::move(Value)); }
    void SetRegistroR04(std::unique_ptr<TRegistroR04List> Value) { FRegistroR04 = Lista(std::move(Value)); }
    void SetRegistroR06(std::unique_ptr<TRegistroR06List> Value) { FRegistroR06 = Lista(std::move(Value)); }

private:
    template <class L> static std::unique_ptr<L> Lista(std::unique_ptr<L> l) {
        return l ? std::move(l) : std::make_unique<L>();
    }

    std::unique_ptr<TRegistroR02List> FRegistroR02 = std::make_unique<TRegistroR02List>();
    std::unique_ptr<TRegistroR04List> FRegistroR04 = std::make_unique<TRegistroR04List>();
    std::unique_ptr<TRegistroR06List> FRegistroR06 = std::make_unique<TRegistroR06List>();
};

using TRegistroR01List = TRegistroList<TRegistroR01>;
