#pragma once

#include "fiscal/paf/registers/ACBrPAF_A_Class.h"
#include "fiscal/paf/registers/ACBrPAF_B_Class.h"
#include "fiscal/paf/registers/ACBrPAF_C_Class.h"
#include "fiscal/paf/registers/ACBrPAF_D_Class.h"
#include "fiscal/paf/registers/ACBrPAF_E_Class.h"
#include "fiscal/paf/registers/ACBrPAF_F_Class.h"
#include "fiscal/paf/registers/ACBrPAF_G_Class.h"
#include "fiscal/paf/registers/ACBrPAF_H_Class.h"
#include "fiscal/paf/registers/ACBrPAF_J_Class.h"
#include "fiscal/paf/registers/ACBrPAF_L_Class.h"
#include "fiscal/paf/registers/ACBrPAF_M_Class.h"
#include "fiscal/paf/registers/ACBrPAF_N_Class.h"
#include "fiscal/paf/registers/ACBrPAF_P_Class.h"
#include "fiscal/paf/registers/ACBrPAF_R_Class.h"
#include "fiscal/paf/registers/ACBrPAF_S_Class.h"
#include "fiscal/paf/registers/ACBrPAF_TITP_Class.h"
#include "fiscal/paf/registers/ACBrPAF_T_Class.h"
#include "fiscal/paf/registers/ACBrPAF_U_Class.h"
#include "fiscal/paf/registers/ACBrPAF_V_Class.h"
#include "fiscal/paf/registers/ACBrPAF_W_Class.h"
#include "fiscal/paf/registers/ACBrPAF_Z_Class.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FreeNotifier.h"

#include <functional>
#include <memory>
#include <string>

class TACBrAAC;
class TEadSigner;

KORVEL_EXCEPTION_CLASS(EACBrPAFException, Exception);

// Owns one writer per block of the PAF-ECF files and writes the register file, the single-block files W, Z, V and
// N and the technical production index list; can close each file with the EAD record.
class TACBrPAF : private TFreeNotifier::TWatcher {
public:
    using TErrorEvent = TACBrTXTClass::TErrorEvent;
    // Replaces the built-in EAD signing of a written file.
    using TPAFCalcEAD = std::function<void(const std::string& Arquivo)>;
    // Gives the private key (PEM text) of the internal signer.
    using TPAFGetKeyRSA = std::function<void(std::string& Chave)>;

    TACBrPAF();
    ~TACBrPAF();
    TACBrPAF(const TACBrPAF&) = delete;
    TACBrPAF& operator=(const TACBrPAF&) = delete;

    int LinesBuffer() const { return FLinesBuffer; }
    // Handed to every writer.
    void SetLinesBuffer(int Value);
    // The folder of the output files, with its trailing delimiter; the running program's folder when none is set.
    std::string Path() const;
    void SetPath(const std::string& Value);
    bool TrimString() const { return FTrimString; }
    void SetTrimString(bool Value);
    bool AssinarArquivo() const { return FAssinar; }
    void SetAssinarArquivo(bool Value) { FAssinar = Value; }
    const TErrorEvent& OnError() const { return FOnError; }
    void SetOnError(TErrorEvent Value);

    // Linked objects are not owned; their link is cleared when they go.
    TEadSigner* EAD() const { return fsEAD; }
    void SetEAD(TEadSigner* Value);
    TACBrAAC* AAC() const { return fsAAC; }
    void SetAAC(TACBrAAC* Value);

    TPAFCalcEAD OnPAFCalcEAD;
    TPAFGetKeyRSA OnPAFGetKeyRSA;

#define KORVEL_PAF_WRITER(X)                                                                                           \
    TPAF_##X& PAF_##X() {                                                                                              \
        return *FPAF_##X;                                                                                              \
    }                                                                                                                  \
    void SetPAF_##X(std::unique_ptr<TPAF_##X> Value);
    KORVEL_PAF_WRITER(A)
    KORVEL_PAF_WRITER(B)
    KORVEL_PAF_WRITER(C)
    KORVEL_PAF_WRITER(D)
    KORVEL_PAF_WRITER(E)
    KORVEL_PAF_WRITER(F)
    KORVEL_PAF_WRITER(G)
    KORVEL_PAF_WRITER(H)
    KORVEL_PAF_WRITER(J)
    KORVEL_PAF_WRITER(L)
    KORVEL_PAF_WRITER(M)
    KORVEL_PAF_WRITER(N)
    KORVEL_PAF_WRITER(P)
    KORVEL_PAF_WRITER(R)
    KORVEL_PAF_WRITER(S)
    KORVEL_PAF_WRITER(T)
    KORVEL_PAF_WRITER(TITP)
    KORVEL_PAF_WRITER(W)
    KORVEL_PAF_WRITER(U)
    KORVEL_PAF_WRITER(V)
    KORVEL_PAF_WRITER(Z)
#undef KORVEL_PAF_WRITER

    // The linked signer, else the internal one, made at first use.
    TEadSigner& GetACBrEAD();
    // OnPAFCalcEAD when set, else the signer appends the EAD record.
    bool AssinaArquivoComEAD(const std::string& Arquivo);
    // The full output path; a bare name goes into Path; missing folders are created.
    std::string NomeArquivoCompleto(const std::string& Arquivo);

    bool SaveToFile_RegistrosPAF(const std::string& Arquivo);
    bool SaveToFile_W(const std::string& Arquivo);
    bool SaveToFile_Z(const std::string& Arquivo);
    bool SaveToFile_V(const std::string& Arquivo);
    bool SaveToFile_N(const std::string& Arquivo);
    bool SaveToFile_TITP(const std::string& Arquivo);

private:
    void Notification(TFreeNotifier& Removed) override;
    // Every writer, in the order of the fields.
    template <class F> void ParaCadaWriter(F f);
    std::unique_ptr<TPAF_N> NovoPAF_N();
    // Resolves the path, deletes an old file, and gets the writer ready for it.
    std::string PreparaArquivo(TACBrTXTClass& Writer, const std::string& Arquivo);
    void FinalizaArquivo(const std::string& Caminho);

    TErrorEvent FOnError;
    std::unique_ptr<TEadSigner> fsEADInterno;
    TEadSigner* fsEAD = nullptr;
    TACBrAAC* fsAAC = nullptr;
    std::string FPath;
    bool FTrimString = true;
    bool FAssinar = true;
    int FLinesBuffer = 1000;
    std::unique_ptr<TPAF_A> FPAF_A;
    std::unique_ptr<TPAF_B> FPAF_B;
    std::unique_ptr<TPAF_C> FPAF_C;
    std::unique_ptr<TPAF_D> FPAF_D;
    std::unique_ptr<TPAF_E> FPAF_E;
    std::unique_ptr<TPAF_F> FPAF_F;
    std::unique_ptr<TPAF_G> FPAF_G;
    std::unique_ptr<TPAF_H> FPAF_H;
    std::unique_ptr<TPAF_J> FPAF_J;
    std::unique_ptr<TPAF_L> FPAF_L;
    std::unique_ptr<TPAF_M> FPAF_M;
    std::unique_ptr<TPAF_N> FPAF_N;
    std::unique_ptr<TPAF_P> FPAF_P;
    std::unique_ptr<TPAF_R> FPAF_R;
    std::unique_ptr<TPAF_S> FPAF_S;
    std::unique_ptr<TPAF_T> FPAF_T;
    std::unique_ptr<TPAF_TITP> FPAF_TITP;
    std::unique_ptr<TPAF_W> FPAF_W;
    std::unique_ptr<TPAF_U> FPAF_U;
    std::unique_ptr<TPAF_V> FPAF_V;
    std::unique_ptr<TPAF_Z> FPAF_Z;
};
