/*
 * Builds the fiscal text files block by block: a save method resolves the output path, removes an
 * old file, lets the writers fill their buffers and append them to disk, signs the result when
 * asked and then clears the records. The writers are owned here and get their shared options
 * (buffer size, trimming, error handler) through the setters. The signer and the AAC component are
 * only linked, and free notifications reset those pointers. Callers fill the records before each
 * save, because a save that completes empties them.
 */
#include "fiscal/paf/registers/ACBrPAF.h"

#include "fiscal/paf/aac/ACBrAAC.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "signing/EadSigner.h"

#include <cerrno>
#include <cstring>

namespace {

// Lines of the technical production index list.
const std::string kTracos(116, '-');

} // namespace

TACBrPAF::TACBrPAF()
    : FPAF_A(std::make_unique<TPAF_A>()), FPAF_B(std::make_unique<TPAF_B>()), FPAF_C(std::make_unique<TPAF_C>()),
      FPAF_D(std::make_unique<TPAF_D>()), FPAF_E(std::make_unique<TPAF_E>()), FPAF_F(std::make_unique<TPAF_F>()),
      FPAF_G(std::make_unique<TPAF_G>()), FPAF_H(std::make_unique<TPAF_H>()), FPAF_J(std::make_unique<TPAF_J>()),
      FPAF_L(std::make_unique<TPAF_L>()), FPAF_M(std::make_unique<TPAF_M>()), FPAF_N(NovoPAF_N()),
      FPAF_P(std::make_unique<TPAF_P>()), FPAF_R(std::make_unique<TPAF_R>()), FPAF_S(std::make_unique<TPAF_S>()),
      FPAF_T(std::make_unique<TPAF_T>()), FPAF_TITP(std::make_unique<TPAF_TITP>()), FPAF_W(std::make_unique<TPAF_W>()),
      FPAF_U(std::make_unique<TPAF_U>()), FPAF_V(std::make_unique<TPAF_V>()), FPAF_Z(std::make_unique<TPAF_Z>()) {}

// Unregisters from both linked objects, which may outlive this one and would otherwise notify a
// destroyed watcher.
TACBrPAF::~TACBrPAF() {
    if (fsEAD != nullptr)
        fsEAD->RemoveFreeNotification(*this);
    if (fsAAC != nullptr)
        fsAAC->RemoveFreeNotification(*this);
}

// The lambda looks the signer up at each digest, so a signer linked later through SetEAD is the
// one used. It captures this, which fits a class that cannot be copied.
std::unique_ptr<TPAF_N> TACBrPAF::NovoPAF_N() {
    // The N file's digests come from this component's signer.
    return std::make_unique<TPAF_N>([this](const std::string& caminho) { return GetACBrEAD().MD5FromFile(caminho); });
}

// The pointers are collected anew on each call, so a writer swapped in by a setter is reached too.
// None is null, because the setters put a new writer in place of a null one.
template <class F> void TACBrPAF::ParaCadaWriter(F f) {
    TACBrTXTClass* writers[] = {FPAF_A.get(), FPAF_B.get(), FPAF_C.get(), FPAF_D.get(), FPAF_E.get(),    FPAF_F.get(),
                                FPAF_G.get(), FPAF_H.get(), FPAF_J.get(), FPAF_L.get(), FPAF_M.get(),    FPAF_N.get(),
                                FPAF_P.get(), FPAF_R.get(), FPAF_S.get(), FPAF_T.get(), FPAF_TITP.get(), FPAF_W.get(),
                                FPAF_U.get(), FPAF_V.get(), FPAF_Z.get()};
    for (TACBrTXTClass* w : writers)
        f(*w);
}

// A null Value gives a fresh, empty writer, so the getters can dereference without a check. N is
// left out of the list below because its default needs the digest callback from NovoPAF_N.
#define KORVEL_PAF_SETTER(X)                                                                                           \
    void TACBrPAF::SetPAF_##X(std::unique_ptr<TPAF_##X> Value) {                                                       \
        FPAF_##X = Value ? std::move(Value) : std::make_unique<TPAF_##X>();                                            \
    }
KORVEL_PAF_SETTER(A)
KORVEL_PAF_SETTER(B)
KORVEL_PAF_SETTER(C)
KORVEL_PAF_SETTER(D)
KORVEL_PAF_SETTER(E)
KORVEL_PAF_SETTER(F)
KORVEL_PAF_SETTER(G)
KORVEL_PAF_SETTER(H)
KORVEL_PAF_SETTER(J)
KORVEL_PAF_SETTER(L)
KORVEL_PAF_SETTER(M)
KORVEL_PAF_SETTER(P)
KORVEL_PAF_SETTER(R)
KORVEL_PAF_SETTER(S)
KORVEL_PAF_SETTER(T)
KORVEL_PAF_SETTER(TITP)
KORVEL_PAF_SETTER(W)
KORVEL_PAF_SETTER(U)
KORVEL_PAF_SETTER(V)
KORVEL_PAF_SETTER(Z)
#undef KORVEL_PAF_SETTER

void TACBrPAF::SetPAF_N(std::unique_ptr<TPAF_N> Value) {
    FPAF_N = Value ? std::move(Value) : NovoPAF_N();
}

void TACBrPAF::SetLinesBuffer(int Value) {
    if (Value == FLinesBuffer)
        return;
    FLinesBuffer = Value < 0 ? 0 : Value;
    ParaCadaWriter([&](TACBrTXTClass& w) { w.SetLinhasBuffer(Value); });
}

// The fallback is worked out on each call and not stored, so an empty FPath keeps meaning the
// program's folder.
std::string TACBrPAF::Path() const {
    return FPath.empty() ? ExecutableDirectory() : FPath;
}

// A blank Value ends as an empty FPath, which brings back the default folder; "out" is stored as
// "out" plus the platform delimiter. NomeArquivoCompleto relies on that ending when it joins a
// bare name.
void TACBrPAF::SetPath(const std::string& Value) {
    FPath = Trim(Value);
    // A caller's "\" counts as the delimiter it already has.
    if (!FPath.empty() && !IsPathDelimiter(FPath.back()))
        FPath += PathDelim;
}

void TACBrPAF::SetTrimString(bool Value) {
    FTrimString = Value;
    ParaCadaWriter([&](TACBrTXTClass& w) { w.SetTrimString(Value); });
}

void TACBrPAF::SetOnError(TErrorEvent Value) {
    FOnError = std::move(Value);
    ParaCadaWriter([&](TACBrTXTClass& w) { w.SetOnError(FOnError); });
}

void TACBrPAF::SetEAD(TEadSigner* Value) {
    // Relinking the same signer changes nothing, so it is not registered twice and the internal
    // signer stays.
    if (Value == fsEAD)
        return;
    if (fsEAD != nullptr)
        fsEAD->RemoveFreeNotification(*this);
    fsEAD = Value;
    if (fsEAD != nullptr)
        fsEAD->FreeNotification(*this);
    // Any change of link drops the internal signer, so a reference got earlier from GetACBrEAD may
    // no longer be valid. After unlinking with null, the next use makes a new one.
    fsEADInterno.reset();
}

void TACBrPAF::SetAAC(TACBrAAC* Value) {
    if (Value == fsAAC)
        return;
    if (fsAAC != nullptr)
        fsAAC->RemoveFreeNotification(*this);
    fsAAC = Value;
    if (fsAAC != nullptr)
        fsAAC->FreeNotification(*this);
}

// Runs when a linked object is going away, so it only forgets the pointer and does not unregister.
// The cast makes both sides base-class addresses, as the notifier part may sit at another offset
// inside the object.
void TACBrPAF::Notification(TFreeNotifier& Removed) {
    if (fsEAD != nullptr && static_cast<TFreeNotifier*>(fsEAD) == &Removed)
        fsEAD = nullptr;
    if (fsAAC != nullptr && static_cast<TFreeNotifier*>(fsAAC) == &Removed)
        fsAAC = nullptr;
}

TEadSigner& TACBrPAF::GetACBrEAD() {
    if (fsEAD != nullptr)
        return *fsEAD;
    if (!fsEADInterno) {
        fsEADInterno = std::make_unique<TEadSigner>();
        // The key is asked for through the handler at the time the signer needs it, so
        // OnPAFGetKeyRSA may be set after the signer was made. Without a handler the key string is
        // left untouched.
        fsEADInterno->OnGetChavePrivada = [this](std::string& chave) {
            if (OnPAFGetKeyRSA)
                OnPAFGetKeyRSA(chave);
        };
    }
    return *fsEADInterno;
}

bool TACBrPAF::AssinaArquivoComEAD(const std::string& Arquivo) {
    if (OnPAFCalcEAD)
        OnPAFCalcEAD(Arquivo);
    else
        GetACBrEAD().AssinarArquivoComEAD(Arquivo, false);
    return true;
}

std::string TACBrPAF::NomeArquivoCompleto(const std::string& Arquivo) {
    std::string caminho = Trim(Arquivo);
    if (caminho.empty())
        throw EACBrPAFException("Caminho ou nome do arquivo não informado!");
    // Only a name with no folder part gets the Path prefix: "a.txt" goes into Path, while
    // "sub/a.txt" stays as given, relative to the current directory.
    if (ExtractFilePath(caminho).empty())
        caminho = Path() + caminho;
    const std::string pasta = ExtractFilePath(caminho);
    if (!DirectoryExists(pasta))
        ForceDirectories(pasta);
    // The folder is checked again instead of relying on the outcome of ForceDirectories, so a
    // failed creation ends here and not at the first write.
    if (!DirectoryExists(pasta))
        throw EACBrPAFException("Caminho do arquivo não existe!");
    return caminho;
}

std::string TACBrPAF::PreparaArquivo(TACBrTXTClass& Writer, const std::string& Arquivo) {
    const std::string caminho = NomeArquivoCompleto(Arquivo);
    // The writers append: a file that cannot be deleted would keep its old lines before the new ones.
    if (!DeleteFile(caminho) && FileExists(caminho))
        throw EInOutError("Erro ao apagar o arquivo \"" + caminho + "\": " + std::strerror(errno));
    // Drops lines left in the buffer by an earlier save that stopped halfway; they would otherwise
    // open the new file.
    Writer.Conteudo().Clear();
    Writer.SetNomeArquivo(caminho);
    return caminho;
}

// Must come after the last WriteBuffer, since signing works on the file on disk and not on the
// writers' buffers.
void TACBrPAF::FinalizaArquivo(const std::string& Caminho) {
    if (FAssinar)
        AssinaArquivoComEAD(Caminho);
}

// Writes many blocks into one file. Each writer appends its own buffer, so the order of the
// WriteBuffer calls is the order of the blocks in the file. U1 and R01 are written
// unconditionally, the other blocks only when they hold data. An exception on the way skips the
// clearing at the end, so this method then leaves the records in place.
bool TACBrPAF::SaveToFile_RegistrosPAF(const std::string& Arquivo) {
    TACBrTXTClass* const blocos[] = {FPAF_U.get(), FPAF_A.get(), FPAF_P.get(), FPAF_E.get(), FPAF_D.get(),
                                     FPAF_B.get(), FPAF_C.get(), FPAF_F.get(), FPAF_T.get(), FPAF_M.get(),
                                     FPAF_L.get(), FPAF_G.get(), FPAF_H.get(), FPAF_S.get(), FPAF_R.get(),
                                     FPAF_V.get(), FPAF_Z.get(), FPAF_J.get()};
    // Deletes the old file once, before any block is written; the loop then points the other
    // writers at the same path without deleting again.
    const std::string caminho = PreparaArquivo(*FPAF_U, Arquivo);
    for (TACBrTXTClass* w : blocos) {
        w->Conteudo().Clear();
        w->SetNomeArquivo(caminho);
    }

    FPAF_U->WriteRegistroU1();
    FPAF_U->WriteBuffer();
    if (FPAF_A->RegistroA2().Count() > 0) {
        FPAF_A->WriteRegistroA2();
        FPAF_A->WriteBuffer();
    }
    if (FPAF_P->RegistroP2().Count() > 0) {
        FPAF_P->WriteRegistroP2();
        FPAF_P->WriteBuffer();
    }
    if (FPAF_E->RegistroE2().Count() > 0)
        FPAF_E->WriteRegistroE2();
    // E3 is a single record and has no count to test, so a positive date is what marks it as
    // filled.
    if (FPAF_E->RegistroE3().DT_EST > 0)
        FPAF_E->WriteRegistroE3();
    FPAF_E->WriteBuffer();
    if (FPAF_D->RegistroD2().Count() > 0) {
        FPAF_D->WriteRegistroD2();
        FPAF_D->WriteBuffer();
    }
    if (FPAF_B->RegistroB2().Count() > 0) {
        FPAF_B->WriteRegistroB2();
        FPAF_B->WriteBuffer();
    }
    if (FPAF_C->RegistroC2().Count() > 0) {
        FPAF_C->WriteRegistroC2();
        FPAF_C->WriteBuffer();
    }
    if (FPAF_F->RegistroF2().Count() > 0)
        FPAF_F->WriteRegistroF2();
    if (FPAF_F->RegistroF3().Count() > 0)
        FPAF_F->WriteRegistroF3();
    if (FPAF_F->RegistroF4().Count() > 0)
        FPAF_F->WriteRegistroF4();
    // One flush covers F2, F3 and F4, which share this writer's buffer, so they reach the file
    // together and in that order.
    FPAF_F->WriteBuffer();
    if (FPAF_T->RegistroT2().Count() > 0) {
        FPAF_T->WriteRegistroT2();
        FPAF_T->WriteBuffer();
    }
    if (FPAF_M->RegistroM2().Count() > 0) {
        FPAF_M->WriteRegistroM2();
        FPAF_M->WriteBuffer();
    }
    if (FPAF_L->RegistroL2().Count() > 0) {
        FPAF_L->WriteRegistroL2();
        FPAF_L->WriteBuffer();
    }
    if (FPAF_G->RegistroG2().Count() > 0) {
        FPAF_G->WriteRegistroG2();
        FPAF_G->WriteBuffer();
    }
    if (FPAF_H->RegistroH2().Count() > 0) {
        FPAF_H->WriteRegistroH2();
        FPAF_H->WriteBuffer();
    }
    if (FPAF_S->RegistroS2().Count() > 0) {
        FPAF_S->WriteRegistroS2();
        FPAF_S->WriteBuffer();
    }
    FPAF_R->WriteRegistroR01();
    FPAF_R->WriteBuffer();
    if (FPAF_J->RegistroJ1().Count() > 0) {
        FPAF_J->WriteRegistroJ1();
        FPAF_J->WriteBuffer();
    }
    FinalizaArquivo(caminho);

    // Clearing waits until the file is written and signed; without it the next save would repeat
    // these rows.
    FPAF_U->LimpaRegistros();
    FPAF_A->LimpaRegistros();
    FPAF_P->LimpaRegistros();
    FPAF_E->LimpaRegistros();
    FPAF_D->LimpaRegistros();
    FPAF_B->LimpaRegistros();
    FPAF_C->LimpaRegistros();
    FPAF_F->LimpaRegistros();
    FPAF_T->LimpaRegistros();
    FPAF_M->LimpaRegistros();
    FPAF_L->LimpaRegistros();
    FPAF_G->LimpaRegistros();
    FPAF_H->LimpaRegistros();
    FPAF_S->LimpaRegistros();
    FPAF_R->LimpaRegistros();
    FPAF_V->LimpaRegistros();
    FPAF_Z->LimpaRegistros();
    FPAF_J->LimpaRegistros();
    return true;
}

bool TACBrPAF::SaveToFile_W(const std::string& Arquivo) {
    const std::string caminho = PreparaArquivo(*FPAF_W, Arquivo);
    FPAF_W->WriteRegistroW1();
    FPAF_W->WriteBuffer();
    FinalizaArquivo(caminho);
    FPAF_W->LimpaRegistros();
    return true;
}

bool TACBrPAF::SaveToFile_Z(const std::string& Arquivo) {
    const std::string caminho = PreparaArquivo(*FPAF_Z, Arquivo);
    FPAF_Z->WriteRegistroZ1();
    FPAF_Z->WriteBuffer();
    FinalizaArquivo(caminho);
    FPAF_Z->LimpaRegistros();
    return true;
}

bool TACBrPAF::SaveToFile_V(const std::string& Arquivo) {
    const std::string caminho = PreparaArquivo(*FPAF_V, Arquivo);
    FPAF_V->WriteRegistroV1();
    FPAF_V->WriteBuffer();
    FinalizaArquivo(caminho);
    FPAF_V->LimpaRegistros();
    return true;
}

bool TACBrPAF::SaveToFile_N(const std::string& Arquivo) {
    // Resolved before the records are touched, so a missing name or folder throws while they are
    // still as the caller left them. PreparaArquivo resolves the result again, which keeps it
    // unchanged because it now has a folder part.
    const std::string completo = NomeArquivoCompleto(Arquivo);
    if (fsAAC != nullptr) {
        TACBrECFIdentificacaoPAF& ident = fsAAC->IdentPAF();
        TRegistroN1& n1 = FPAF_N->RegistroN1();
        const TACBrECFEmpresa& sh = ident.Empresa();
        // The linked identification only fills gaps: a value the caller has already put in N1 or
        // N2 wins.
        if (n1.CNPJ.empty())
            n1.CNPJ = sh.CNPJ();
        if (n1.IE.empty())
            n1.IE = sh.IE();
        if (n1.IM.empty())
            n1.IM = sh.IM();
        if (n1.RAZAOSOCIAL.empty())
            n1.RAZAOSOCIAL = sh.RazaoSocial();
        TRegistroN2& n2 = FPAF_N->RegistroN2();
        if (n2.LAUDO.empty())
            n2.LAUDO = ident.NumeroLaudo;
        if (n2.NOME.empty())
            n2.NOME = ident.Paf().Nome;
        if (n2.VERSAO.empty())
            n2.VERSAO = ident.Paf().Versao();
        // Here the linked list wins instead: when it has entries, it replaces the caller's N3 rows
        // entirely. When it is empty, the caller's rows are kept.
        if (ident.OutrosArquivos().Count() > 0) {
            TRegistroN3List& n3 = FPAF_N->RegistroN3();
            n3.Clear();
            for (const auto& a : ident.OutrosArquivos()) {
                TRegistroN3& r = n3.New();
                r.NOME_ARQUIVO = a->Nome();
                r.MD5 = Trim(a->MD5());
            }
        }
    }

    const std::string caminho = PreparaArquivo(*FPAF_N, completo);
    FPAF_N->WriteRegistroN1();
    FPAF_N->WriteRegistroN2();
    if (FPAF_N->RegistroN3().Count() > 0)
        FPAF_N->WriteRegistroN3();
    FPAF_N->WriteRegistroN9();
    FPAF_N->WriteBuffer();
    FinalizaArquivo(caminho);

    // Carries the written N3 rows back to the linked component, so its file list matches the one
    // just saved. This has to happen before LimpaRegistros empties them.
    if (fsAAC != nullptr) {
        TACBrECFIdentificacaoPAF& ident = fsAAC->IdentPAF();
        TACBrECFArquivos& outros = ident.OutrosArquivos();
        outros.Clear();
        for (const auto& r : FPAF_N->RegistroN3()) {
            TACBrECFArquivo& a = outros.New();
            a.SetNome(r->NOME_ARQUIVO);
            a.SetMD5(r->MD5);
        }
        ident.ArquivoListaAutenticados().SetNome(ExtractFileName(caminho));
        // The digest is taken after FinalizaArquivo, so it covers the finished file, including
        // whatever signing added. Taken earlier, it would not match the file on disk.
        fsAAC->AtualizarMD5(GetACBrEAD().MD5FromFile(caminho));
    }
    FPAF_N->LimpaRegistros();
    return true;
}

bool TACBrPAF::SaveToFile_TITP(const std::string& Arquivo) {
    const std::string caminho = PreparaArquivo(*FPAF_TITP, Arquivo);
    TPAF_TITP& t = *FPAF_TITP;
    // A blank title leaves out both the heading and the rule under it, so the file then starts
    // with the goods list.
    if (!Trim(t.Titulo).empty()) {
        t.Add(t.Titulo);
        t.Add(kTracos);
    }
    t.WriteMercadorias();
    t.Add(kTracos);
    // A negative DataHora means no time was given, and the current time is used; zero or above is
    // printed as it stands.
    if (t.DataHora < 0)
        t.DataHora = Now();
    // The count is right-aligned in 52 columns: 7 goods give 51 spaces and then "7".
    t.Add(Format("Arquivo gerado em: %s %52d mercadoria(s) listada(s)",
                 FormatDateTime("dd/mm/yyyy \"as\" hh:mm", t.DataHora), t.Mercadorias().Count()));
    t.WriteBuffer();
    FinalizaArquivo(caminho);
    t.LimpaRegistros();
    return true;
}
