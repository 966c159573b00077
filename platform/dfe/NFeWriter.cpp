/*
 * Turns a note held in memory into its NF-e XML text, and computes the access key, the QR code
 * parameter and the hashes that go with it. GerarXMLNFe builds one TEscritor and calls Gera, which
 * derives the key from the note's fields, then lets one method per group write to the shared
 * writer W. The text is written straight through, so the order of the calls is the order of the
 * elements, and each OpenGroup needs its own CloseGroup. The flag V4, set from the version option,
 * decides which fields a group gets. Amounts and totals are written as the note holds them, with
 * nothing summed or checked here, and no signature is added.
 */
#include "platform/dfe/NFeWriter.h"

#include "platform/crypto/Base64Bytes.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/dfe/AccessKey.h"
#include "platform/dfe/IssuerTimeZone.h"
#include "platform/dfe/NFeNote.h"
#include "platform/dfe/XmlDateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/TXMLWriter.h"

namespace {

using nfe::TNFe;

// Masks for W.Amount: money has two fixed decimals; rates have two fixed ones and up to two more
// when they are not zero, so 18 gives 18.00 and 1.6525 gives 1.6525.
constexpr const char* Valor2 = "0.00";
constexpr const char* Taxa = "0.00##";

// Gives the digest as raw bytes, not as readable text. The QR code functions turn it into hex and
// HashCSRT turns it into Base64, so a change of form here would break both.
std::string Sha1(const std::string& pTexto) {
    TDigest d("SHA1");
    d.Update(pTexto.data(), pTexto.size());
    return d.Final();
}

// Strictly above zero: the optional amounts tested with this are left out when they are zero and
// also when they are negative.
bool Positivo(Currency v) {
    return v > Currency();
}

// Writes one document per object. W is not reset between calls, so a second Gera would not start
// from an empty text; and the note and the options are held by reference, so both must outlive the
// object.
class TEscritor {
public:
    TEscritor(const TNFe& pNFe, const TNFeWriterOptions& pOpcoes) : N(pNFe), O(pOpcoes) {
        W.Options.StripAccents = pOpcoes.RetirarAcentos;
        // Only the exact text 3.10 selects the older layout; any other version text, an empty one
        // included, gets the newer fields. The versao attribute still carries the option as given.
        V4 = pOpcoes.Versao != "3.10";
    }

    std::string Gera() {
        // Computed once and handed on, so that the Id, the check digit cDV, hashCSRT and the QR
        // code all rest on the same key.
        const std::string chave = ChaveNFeDe(N);
        W.Declaration();
        W.OpenGroup("NFe");
        W.Attribute("xmlns", NFeNamespace);
        W.OpenGroup("infNFe");
        // Attributes belong to the group just opened, so they have to be set before its first
        // child is written.
        W.Attribute("versao", O.Versao);
        W.Attribute("Id", "NFe" + chave);
        Ide(chave);
        Emit();
        Dest();
        Entrega();
        for (const std::string& doc : N.autXML) {
            W.OpenGroup("autXML");
            Documento(doc);
            W.CloseGroup();
        }
        // The schema fixes the sequence of the groups from here on. Pag has to run before
        // InfIntermed, although the methods stand the other way round further down.
        for (const nfe::TDet& det : N.det)
            Det(det);
        Total();
        Transp();
        Cobr();
        Pag();
        InfIntermed();
        InfAdic();
        RespTec(chave);
        // Closes infNFe first, because infNFeSupl is its sibling inside NFe and not a part of it.
        // The supplement can therefore change without touching the content of infNFe.
        W.CloseGroup();
        if (N.ide.mod == 65)
            Supl(chave);
        W.CloseGroup();
        return W.Text();
    }

private:
    // References to the caller's objects; nothing here copies or changes them.
    const TNFe& N;
    const TNFeWriterOptions& O;
    TXMLWriter W;
    // Layout switch read by the group methods. A field that moved between layouts is tested on
    // both sides: indPag is written in ide when this is false and in detPag when it is true.
    bool V4 = true;

    // Inside the class the plain name Taxa means this method, so the mask constant of the same
    // name has to be reached through the global scope.
    void Taxa(const char* nome, Currency v) { W.Amount(nome, v, ::Taxa); }
    // Writes the amount even when it is zero, as 0.00; for elements that the group must contain.
    void Valor(const char* nome, Currency v) { W.Amount(nome, v, Valor2); }
    // For optional amounts: the element is left out instead of being written as 0.00.
    void ValorPositivo(const char* nome, Currency v) {
        if (Positivo(v))
            Valor(nome, v);
    }
    // For optional texts: one made only of blanks counts as empty. Trimming serves the test alone;
    // the text is passed on as it came.
    void Texto(const char* nome, const std::string& v) {
        if (!Trim(v).empty())
            W.Value(nome, v);
    }
    // The issuer's clock time, with the offset its zone has at that moment.
    void DataHora(const char* nome, TDateTime v) {
        // A date of zero means not set, and its element is left out.
        if (static_cast<double>(v) > 0)
            W.Value(nome, DateTimeToXml(v, IssuerZoneOffset(N.emit.enderEmit.UF, N.emit.enderEmit.cMun, v)));
    }
    // The length alone picks the element: 14 characters give CNPJ, any other length gives CPF. The
    // number must come as bare digits, since a punctuated CNPJ has 18 characters and would be
    // written as CPF. An empty number writes nothing.
    void Documento(const std::string& doc) {
        if (!doc.empty())
            W.Value(doc.size() == 14 ? "CNPJ" : "CPF", doc);
    }

    void Ide(const std::string& chave) {
        const nfe::TIde& i = N.ide;
        W.OpenGroup("ide");
        W.Integer("cUF", i.cUF);
        // Padded to eight digits, the width this number has inside the access key: 1234 becomes
        // 00001234.
        W.Integer("cNF", i.cNF, 8);
        W.Value("natOp", i.natOp);
        if (!V4 && !i.indPag.empty())
            W.Value("indPag", i.indPag);
        W.Integer("mod", i.mod);
        W.Integer("serie", i.serie);
        W.Integer("nNF", i.nNF);
        DataHora("dhEmi", i.dhEmi);
        // The date of leaving or entry is written for model 55 only; a value set on a note of
        // another model is ignored.
        if (i.mod == 55)
            DataHora("dhSaiEnt", i.dhSaiEnt);
        W.Integer("tpNF", i.tpNF);
        W.Integer("idDest", i.idDest);
        W.Integer("cMunFG", i.cMunFG);
        W.Integer("tpImp", i.tpImp);
        W.Integer("tpEmis", i.tpEmis);
        // The key has 44 digits and the last one is the check digit. It is worked out again from
        // the first 43, so cDV agrees with the end of the Id.
        W.Integer("cDV", TChaveNFe::CalcularDigito(chave.substr(0, 43)));
        W.Integer("tpAmb", i.tpAmb);
        W.Integer("finNFe", i.finNFe);
        W.Integer("indFinal", i.indFinal);
        W.Integer("indPres", i.indPres);
        // A negative value means not set, because zero is a valid answer and has to be written.
        if (V4 && i.indIntermed >= 0)
            W.Integer("indIntermed", i.indIntermed);
        W.Integer("procEmi", i.procEmi);
        W.Value("verProc", i.verProc);
        // The two contingency fields go out as a pair or not at all: a missing date or a blank
        // reason drops both, and so does tpEmis 1.
        if (i.tpEmis != 1 && static_cast<double>(i.dhCont) > 0 && !Trim(i.xJust).empty()) {
            DataHora("dhCont", i.dhCont);
            W.Value("xJust", i.xJust);
        }
        for (const nfe::TNFref& r : i.NFref) {
            W.OpenGroup("NFref");
            // One form per reference: refNF wins over refECF when both flags are set, and refNFe
            // is written when neither is.
            if (r.TemRefNF) {
                W.OpenGroup("refNF");
                W.Integer("cUF", r.refNF.cUF);
                W.Value("AAMM", r.refNF.AAMM);
                W.Value("CNPJ", r.refNF.CNPJ);
                W.Integer("mod", r.refNF.mod, 2);
                W.Integer("serie", r.refNF.serie);
                W.Integer("nNF", r.refNF.nNF);
                W.CloseGroup();
            } else if (r.TemRefECF) {
                W.OpenGroup("refECF");
                W.Value("mod", r.refECF.mod);
                // An empty ECF number is replaced by 0, so the element keeps a value.
                W.Value("nECF", r.refECF.nECF.empty() ? "0" : r.refECF.nECF);
                W.Value("nCOO", r.refECF.nCOO);
                W.CloseGroup();
            } else {
                W.Value("refNFe", r.refNFe);
            }
            W.CloseGroup();
        }
        W.CloseGroup();
    }

    // Writes only the fields and leaves the surrounding group to the caller: Emit and Dest open
    // one for the address, while Entrega puts the fields directly among its own.
    void Endereco(const nfe::TEndereco& e, bool cepObrigatorio) {
        W.Value("xLgr", e.xLgr);
        W.Value("nro", e.nro);
        Texto("xCpl", e.xCpl);
        W.Value("xBairro", e.xBairro);
        W.Integer("cMun", e.cMun);
        W.Value("xMun", e.xMun);
        W.Value("UF", e.UF);
        // The issuer's CEP is written even when it is 0. For the other addresses 0 means unknown
        // and drops the element. The width of 8 keeps leading zeros, so 1001000 becomes 01001000.
        if (cepObrigatorio || e.CEP > 0)
            W.Integer("CEP", e.CEP, 8);
        // The country name depends on the code: without cPais a filled xPais is not written
        // either.
        if (e.cPais > 0) {
            W.Integer("cPais", e.cPais);
            Texto("xPais", e.xPais);
        }
        Texto("fone", e.fone);
    }

    void Emit() {
        const nfe::TEmit& e = N.emit;
        W.OpenGroup("emit");
        Documento(e.CNPJCPF);
        W.Value("xNome", e.xNome);
        Texto("xFant", e.xFant);
        W.OpenGroup("enderEmit");
        Endereco(e.enderEmit, true);
        W.CloseGroup();
        W.Value("IE", e.IE);
        // CNAE may only appear together with IM, so an issuer without IM gets neither.
        if (!Trim(e.IM).empty()) {
            W.Value("IM", e.IM);
            Texto("CNAE", e.CNAE);
        }
        W.Value("CRT", e.CRT);
        W.CloseGroup();
    }

    void Dest() {
        const nfe::TDest& d = N.dest;
        // A model 65 note may have no identified buyer, and then the whole group is dropped, along
        // with any name or address that was filled in. For other models the group is written even
        // without a number.
        if (d.CNPJCPF.empty() && !d.Estrangeiro && N.ide.mod == 65)
            return;
        W.OpenGroup("dest");
        if (d.Estrangeiro)
            W.Value("idEstrangeiro", d.idEstrangeiro);
        else
            Documento(d.CNPJCPF);
        Texto("xNome", d.xNome);
        if (d.TemEndereco) {
            W.OpenGroup("enderDest");
            Endereco(d.enderDest, false);
            W.CloseGroup();
        }
        W.Integer("indIEDest", d.indIEDest);
        // The state registration goes out only with indIEDest 1; one stored with another indicator
        // is left out.
        if (d.indIEDest == 1)
            Texto("IE", d.IE);
        Texto("ISUF", d.ISUF);
        Texto("IM", d.IM);
        Texto("email", d.email);
        W.CloseGroup();
    }

    void Entrega() {
        if (!N.TemEntrega)
            return;
        const nfe::TLocal& l = N.entrega;
        W.OpenGroup("entrega");
        Documento(l.CNPJCPF);
        Texto("xNome", l.xNome);
        Endereco(l.Endereco, false);
        Texto("IE", l.IE);
        W.CloseGroup();
    }

    void Det(const nfe::TDet& d) {
        W.OpenGroup("det");
        W.Attribute("nItem", std::to_string(d.nItem));
        Prod(d.prod);
        Imposto(d.imposto);
        if (d.TemDevol) {
            W.OpenGroup("impostoDevol");
            W.Amount("pDevol", d.pDevol, Valor2);
            W.OpenGroup("IPI");
            Valor("vIPIDevol", d.vIPIDevol);
            W.CloseGroup();
            W.CloseGroup();
        }
        Texto("infAdProd", d.infAdProd);
        W.CloseGroup();
    }

    // Order matters as much as content here: DI comes after the amounts, and comb comes last.
    // vProd is taken from the note and not worked out from quantity and unit price, so the caller
    // has to keep the three consistent.
    void Prod(const nfe::TProd& p) {
        W.OpenGroup("prod");
        W.Value("cProd", p.cProd);
        W.Value("cEAN", p.cEAN);
        W.Value("xProd", p.xProd);
        W.Value("NCM", p.NCM);
        Texto("CEST", p.CEST);
        if (V4)
            Texto("cBenef", p.cBenef);
        Texto("EXTIPI", p.EXTIPI);
        W.Value("CFOP", p.CFOP);
        W.Value("uCom", p.uCom);
        // Quantities carry four decimals and unit prices ten, because a product rounded from a
        // short unit price could miss vProd.
        W.Amount("qCom", p.qCom, "0.0000");
        W.Amount("vUnCom", p.vUnCom, "0.0000000000");
        Valor("vProd", p.vProd);
        W.Value("cEANTrib", p.cEANTrib);
        W.Value("uTrib", p.uTrib);
        W.Amount("qTrib", p.qTrib, "0.0000");
        W.Amount("vUnTrib", p.vUnTrib, "0.0000000000");
        ValorPositivo("vFrete", p.vFrete);
        ValorPositivo("vSeg", p.vSeg);
        ValorPositivo("vDesc", p.vDesc);
        ValorPositivo("vOutro", p.vOutro);
        W.Integer("indTot", 1);
        for (const nfe::TDI& di : p.DI) {
            W.OpenGroup("DI");
            W.Value("nDI", di.nDI);
            W.Date("dDI", di.dDI);
            W.Value("xLocDesemb", di.xLocDesemb);
            W.Value("UFDesemb", di.UFDesemb);
            W.Date("dDesemb", di.dDesemb);
            W.Integer("tpViaTransp", di.tpViaTransp);
            ValorPositivo("vAFRMM", di.vAFRMM);
            W.Integer("tpIntermedio", di.tpIntermedio);
            // Goes through Documento, so an empty number leaves the element out.
            Documento(di.CNPJ);
            Texto("UFTerceiro", di.UFTerceiro);
            W.Value("cExportador", di.cExportador);
            for (const nfe::TAdi& a : di.adi) {
                W.OpenGroup("adi");
                W.Integer("nAdicao", a.nAdicao);
                W.Integer(V4 ? "nSeqAdic" : "nSeqAdic", a.nSeqAdi);
                W.Value("cFabricante", a.cFabricante);
                ValorPositivo("vDescDI", a.vDescDI);
                Texto("nDraw", a.nDraw);
                W.CloseGroup();
            }
            W.CloseGroup();
        }
        Texto("xPed", p.xPed);
        Texto("nItemPed", p.nItemPed);
        Texto("nFCI", p.nFCI);
        if (p.TemComb) {
            W.OpenGroup("comb");
            W.Integer("cProdANP", p.comb.cProdANP);
            if (V4)
                W.Value("descANP", p.comb.descANP);
            W.Value("UFCons", p.comb.UFcons);
            W.CloseGroup();
        }
        W.CloseGroup();
    }

    void Imposto(const nfe::TImposto& i) {
        W.OpenGroup("imposto");
        if (Positivo(i.vTotTrib))
            Valor("vTotTrib", i.vTotTrib);
        // An item is taxed either as a service or as goods. IPI is possible in both, but it stands
        // before ISSQN and after ICMS, which is why it is tested in each branch. A service gets no
        // II, even with TemII set. PIS and COFINS follow in both cases.
        if (i.Servico) {
            if (i.TemIPI)
                IPI(i.IPI);
            ISSQN(i.ISSQN);
        } else {
            ICMS(i.ICMS);
            if (i.TemIPI)
                IPI(i.IPI);
            if (i.TemII) {
                W.OpenGroup("II");
                Valor("vBC", i.II.vBC);
                Valor("vDespAdu", i.II.vDespAdu);
                Valor("vII", i.II.vII);
                Valor("vIOF", i.II.vIOF);
                W.CloseGroup();
            }
        }
        PisCofins("PIS", "pPIS", "vPIS", i.PIS);
        PisCofins("COFINS", "pCOFINS", "vCOFINS", i.COFINS);
        if (i.TemICMSUFDest && V4) {
            const nfe::TICMSUFDest& u = i.ICMSUFDest;
            W.OpenGroup("ICMSUFDest");
            Valor("vBCUFDest", u.vBCUFDest);
            // The FCP fields are split: base and rate come first, the value only after
            // pICMSInterPart. Both places test the same rate, so the three appear together or not
            // at all. Keep the two conditions equal.
            if (Positivo(u.pFCPUFDest)) {
                Valor("vBCFCPUFDest", u.vBCFCPUFDest);
                Taxa("pFCPUFDest", u.pFCPUFDest);
            }
            Taxa("pICMSUFDest", u.pICMSUFDest);
            Taxa("pICMSInter", u.pICMSInter);
            Taxa("pICMSInterPart", u.pICMSInterPart);
            if (Positivo(u.pFCPUFDest))
                Valor("vFCPUFDest", u.vFCPUFDest);
            Valor("vICMSUFDest", u.vICMSUFDest);
            Valor("vICMSUFRemet", u.vICMSUFRemet);
            W.CloseGroup();
        }
        W.CloseGroup();
    }

    // The reduction rate stands between modBC and vBC. Groups that need pRedBC after vBC, such as
    // 90, Part and 900, cannot use this method and write the sequence themselves.
    void Base(const nfe::TICMS& c, bool comReducao) {
        W.Value("modBC", c.modBC);
        if (comReducao) {
            Taxa("pRedBC", c.pRedBC);
            Valor("vBC", c.vBC);
        } else {
            Valor("vBC", c.vBC);
        }
        Taxa("pICMS", c.pICMS);
        Valor("vICMS", c.vICMS);
    }
    // The amount decides, not the rate: with vFCP zero nothing is written even if pFCP is filled.
    // Group 00 has no base for it and writes its two fields itself.
    void FCP(const nfe::TICMS& c, bool comBase) {
        if (!V4 || !Positivo(c.vFCP))
            return;
        if (comBase)
            Valor("vBCFCP", c.vBCFCP);
        Taxa("pFCP", c.pFCP);
        Valor("vFCP", c.vFCP);
    }
    // Margin and reduction are optional, but base, rate and amount are written even as zero. A
    // caller for which the whole block is optional has to test before the call, as groups 90 and
    // 900 do.
    void ST(const nfe::TICMS& c) {
        W.Value("modBCST", c.modBCST);
        if (Positivo(c.pMVAST))
            Taxa("pMVAST", c.pMVAST);
        if (Positivo(c.pRedBCST))
            Taxa("pRedBCST", c.pRedBCST);
        Valor("vBCST", c.vBCST);
        Taxa("pICMSST", c.pICMSST);
        Valor("vICMSST", c.vICMSST);
        if (V4 && Positivo(c.vFCPST)) {
            Valor("vBCFCPST", c.vBCFCPST);
            Taxa("pFCPST", c.pFCPST);
            Valor("vFCPST", c.vFCPST);
        }
    }
    // Amount and reason belong together: if either is missing, neither is written.
    void Deson(const nfe::TICMS& c) {
        if (Positivo(c.vICMSDeson) && !c.motDesICMS.empty()) {
            Valor("vICMSDeson", c.vICMSDeson);
            W.Value("motDesICMS", c.motDesICMS);
        }
    }
    // Tax withheld earlier, shared by groups 60, ST and 500. ForcarvICMSSubstituto writes
    // vICMSSubstituto even when it is zero; otherwise a zero leaves it out.
    void Retido(const nfe::TICMS& c) {
        Valor("vBCSTRet", c.vBCSTRet);
        if (V4) {
            Taxa("pST", c.pST);
            if (O.ForcarvICMSSubstituto || Positivo(c.vICMSSubstituto))
                Valor("vICMSSubstituto", c.vICMSSubstituto);
        }
        Valor("vICMSSTRet", c.vICMSSTRet);
        if (V4 && Positivo(c.vFCPSTRet)) {
            Valor("vBCFCPSTRet", c.vBCFCPSTRet);
            Taxa("pFCPSTRet", c.pFCPSTRet);
            Valor("vFCPSTRet", c.vFCPSTRet);
        }
    }
    // One positive value, base or tax, brings in all four fields, so a rate or reduction of zero
    // is still written beside it.
    void Efetivo(const nfe::TICMS& c) {
        if (V4 && (Positivo(c.vBCEfet) || Positivo(c.vICMSEfet))) {
            Taxa("pRedBCEfet", c.pRedBCEfet);
            Valor("vBCEfet", c.vBCEfet);
            Taxa("pICMSEfet", c.pICMSEfet);
            Valor("vICMSEfet", c.vICMSEfet);
        }
    }
    void Credito(const nfe::TICMS& c) {
        Taxa("pCredSN", c.pCredSN);
        Valor("vCredICMSSN", c.vCredICMSSN);
    }

    // The two tax regimes exclude each other in the XML. A filled CSOSN takes precedence, and the
    // CST is then ignored.
    void ICMS(const nfe::TICMS& c) {
        W.OpenGroup("ICMS");
        if (!c.CSOSN.empty())
            ICMSSN(c);
        else
            ICMSNormal(c);
        W.CloseGroup();
    }

    void ICMSNormal(const nfe::TICMS& c) {
        const std::string& s = c.CST;
        // Chooses the group name, which can differ from the CST. CST 10 with UFST filled goes to
        // ICMSPart, without it to ICMS10. CST 60 with a positive vBCSTDest and UFST filled goes to
        // ICMSST, otherwise to ICMS60. CST 41 without those fields shares ICMS40 with 50. The two
        // flags cannot both be true, since their CST lists do not overlap.
        const bool partilha = (s == "10" || s == "90") && !c.UFST.empty();
        const bool repasse = (s == "41" || s == "60") && Positivo(c.vBCSTDest) && !c.UFST.empty();
        std::string grupo = s == "41" || s == "50" ? "40" : s;
        if (partilha)
            grupo = "Part";
        else if (repasse)
            grupo = "ST";
        W.OpenGroup(grupo == "Part" || grupo == "ST" ? "ICMS" + grupo : "ICMS" + grupo);
        W.Value("orig", c.orig);
        // Carries the item's own code, not the group's: inside ICMS40 this can be 40, 41 or 50.
        W.Value("CST", s);
        if (grupo == "00") {
            Base(c, false);
            if (V4 && Positivo(c.vFCP)) {
                Taxa("pFCP", c.pFCP);
                Valor("vFCP", c.vFCP);
            }
        } else if (grupo == "10") {
            Base(c, false);
            FCP(c, true);
            ST(c);
        } else if (grupo == "20") {
            Base(c, true);
            FCP(c, true);
            Deson(c);
        } else if (grupo == "30") {
            ST(c);
            Deson(c);
        } else if (grupo == "40") {
            Deson(c);
        } else if (grupo == "51") {
            // This group writes the full tax, the deferred part and the remainder side by side,
            // zeros included. The three amounts come from the note and are not derived from pDif
            // here.
            W.Value("modBC", c.modBC);
            Taxa("pRedBC", c.pRedBC);
            Valor("vBC", c.vBC);
            Taxa("pICMS", c.pICMS);
            Valor("vICMSOp", c.vICMSOp);
            Taxa("pDif", c.pDif);
            Valor("vICMSDif", c.vICMSDif);
            Valor("vICMS", c.vICMS);
            FCP(c, true);
        } else if (grupo == "60") {
            Retido(c);
            Efetivo(c);
        } else if (grupo == "70") {
            Base(c, true);
            FCP(c, true);
            ST(c);
            Deson(c);
        } else if (grupo == "90") {
            // In group 90 the normal tax, the substitution tax and the relief are each optional.
            // FCP sits inside the first block, so it is not written when base and tax are both
            // zero.
            if (Positivo(c.vBC) || Positivo(c.vICMS)) {
                W.Value("modBC", c.modBC);
                Valor("vBC", c.vBC);
                if (Positivo(c.pRedBC))
                    Taxa("pRedBC", c.pRedBC);
                Taxa("pICMS", c.pICMS);
                Valor("vICMS", c.vICMS);
                FCP(c, true);
            }
            if (Positivo(c.vBCST) || Positivo(c.vICMSST))
                ST(c);
            Deson(c);
        } else if (grupo == "Part") {
            W.Value("modBC", c.modBC);
            Valor("vBC", c.vBC);
            if (Positivo(c.pRedBC))
                Taxa("pRedBC", c.pRedBC);
            Taxa("pICMS", c.pICMS);
            Valor("vICMS", c.vICMS);
            ST(c);
            Taxa("pBCOp", c.pBCOp);
            W.Value("UFST", c.UFST);
        } else if (grupo == "ST") {
            Retido(c);
            Valor("vBCSTDest", c.vBCSTDest);
            Valor("vICMSSTDest", c.vICMSSTDest);
            Efetivo(c);
        }
        W.CloseGroup();
    }

    void ICMSSN(const nfe::TICMS& c) {
        const std::string& s = c.CSOSN;
        std::string grupo = s;
        // Codes with the same fields share a group: 103, 300 and 400 use ICMSSN102, and 203 uses
        // ICMSSN202, while the CSOSN element keeps the original code. Group 102 has no branch
        // below because it holds only orig and CSOSN.
        if (s == "103" || s == "300" || s == "400")
            grupo = "102";
        else if (s == "203")
            grupo = "202";
        W.OpenGroup("ICMSSN" + grupo);
        W.Value("orig", c.orig);
        W.Value("CSOSN", s);
        if (grupo == "101") {
            Credito(c);
        } else if (grupo == "201") {
            ST(c);
            Credito(c);
        } else if (grupo == "202") {
            ST(c);
        } else if (grupo == "500") {
            Retido(c);
            Efetivo(c);
        } else if (grupo == "900") {
            // The three blocks of group 900 are tested separately, so an item can carry the credit
            // alone. The credit is judged by its amount, not by its rate.
            if (Positivo(c.vBC) || Positivo(c.vICMS)) {
                W.Value("modBC", c.modBC);
                Valor("vBC", c.vBC);
                if (Positivo(c.pRedBC))
                    Taxa("pRedBC", c.pRedBC);
                Taxa("pICMS", c.pICMS);
                Valor("vICMS", c.vICMS);
            }
            if (Positivo(c.vBCST) || Positivo(c.vICMSST))
                ST(c);
            if (Positivo(c.vCredICMSSN))
                Credito(c);
        }
        W.CloseGroup();
    }

    void IPI(const nfe::TIPI& p) {
        W.OpenGroup("IPI");
        // The framing code is mandatory; 999 stands in when the item has none.
        W.Value("cEnq", p.cEnq.empty() ? "999" : p.cEnq);
        const std::string& s = p.CST;
        // These four codes carry base, rate and amount. Any other code goes to IPINT, which holds
        // the code only, so amounts stored with it are not written.
        if (s == "00" || s == "49" || s == "50" || s == "99") {
            W.OpenGroup("IPITrib");
            W.Value("CST", s);
            Valor("vBC", p.vBC);
            Taxa("pIPI", p.pIPI);
            Valor("vIPI", p.vIPI);
        } else {
            W.OpenGroup("IPINT");
            W.Value("CST", s);
        }
        W.CloseGroup();
        W.CloseGroup();
    }

    // Serves both contributions, which differ only in element names. With nome PIS, CST 01 gives
    // PISAliq with vBC, pPIS and vPIS; CST 03 gives PISQtde; 04 to 09 give PISNT with the code
    // alone; the rest, an empty code included, give PISOutr. Each branch leaves its inner group
    // open for the first CloseGroup at the end.
    void PisCofins(const std::string& nome, const char* aliq, const char* valor, const nfe::TPisCofins& p) {
        const std::string& s = p.CST;
        W.OpenGroup(nome);
        if (s == "01" || s == "02") {
            W.OpenGroup(nome + "Aliq");
            W.Value("CST", s);
            Valor("vBC", p.vBC);
            Taxa(aliq, p.pAliq);
            Valor(valor, p.vValor);
        } else if (s == "03") {
            W.OpenGroup(nome + "Qtde");
            W.Value("CST", s);
            W.Amount("qBCProd", p.qBCProd, "0.0000");
            W.Amount("vAliqProd", p.vAliqProd, "0.0000");
            Valor(valor, p.vValor);
        } else if (s == "04" || s == "05" || s == "06" || s == "07" || s == "08" || s == "09") {
            W.OpenGroup(nome + "NT");
            W.Value("CST", s);
        } else {
            W.OpenGroup(nome + "Outr");
            W.Value("CST", s);
            // Taxed by quantity or by percentage, not both: one positive quantity field selects
            // the quantity form, and vBC and the rate are then left out.
            if (Positivo(p.qBCProd) || Positivo(p.vAliqProd)) {
                W.Amount("qBCProd", p.qBCProd, "0.0000");
                W.Amount("vAliqProd", p.vAliqProd, "0.0000");
            } else {
                Valor("vBC", p.vBC);
                Taxa(aliq, p.pAliq);
            }
            Valor(valor, p.vValor);
        }
        W.CloseGroup();
        W.CloseGroup();
    }

    void ISSQN(const nfe::TISSQN& s) {
        W.OpenGroup("ISSQN");
        Valor("vBC", s.vBC);
        Taxa("vAliq", s.vAliq);
        Valor("vISSQN", s.vISSQN);
        W.Integer("cMunFG", s.cMunFG);
        W.Value("cListServ", s.cListServ);
        ValorPositivo("vOutro", s.vOutro);
        ValorPositivo("vDescIncond", s.vDescIncond);
        W.Value("indISS", s.indISS);
        W.Value("indIncentivo", s.indIncentivo);
        W.CloseGroup();
    }

    // Writes the totals the note already holds; nothing is added up from the items. Most fields
    // are written even as 0.00, so the ValorPositivo lines mark the optional ones.
    void Total() {
        const nfe::TICMSTot& t = N.total.ICMSTot;
        W.OpenGroup("total");
        W.OpenGroup("ICMSTot");
        Valor("vBC", t.vBC);
        Valor("vICMS", t.vICMS);
        Valor("vICMSDeson", t.vICMSDeson);
        if (V4) {
            ValorPositivo("vFCPUFDest", t.vFCPUFDest);
            ValorPositivo("vICMSUFDest", t.vICMSUFDest);
            ValorPositivo("vICMSUFRemet", t.vICMSUFRemet);
            Valor("vFCP", t.vFCP);
        }
        Valor("vBCST", t.vBCST);
        Valor("vST", t.vST);
        if (V4) {
            Valor("vFCPST", t.vFCPST);
            Valor("vFCPSTRet", t.vFCPSTRet);
        }
        Valor("vProd", t.vProd);
        Valor("vFrete", t.vFrete);
        Valor("vSeg", t.vSeg);
        Valor("vDesc", t.vDesc);
        Valor("vII", t.vII);
        Valor("vIPI", t.vIPI);
        if (V4)
            Valor("vIPIDevol", t.vIPIDevol);
        Valor("vPIS", t.vPIS);
        Valor("vCOFINS", t.vCOFINS);
        Valor("vOutro", t.vOutro);
        Valor("vNF", t.vNF);
        ValorPositivo("vTotTrib", t.vTotTrib);
        W.CloseGroup();
        const nfe::TISSQNtot& s = N.total.ISSQNtot;
        // The services total hangs on vServ alone: without it the other service sums are not
        // written.
        if (Positivo(s.vServ)) {
            W.OpenGroup("ISSQNtot");
            ValorPositivo("vServ", s.vServ);
            ValorPositivo("vBC", s.vBC);
            ValorPositivo("vISS", s.vISS);
            ValorPositivo("vPIS", s.vPIS);
            ValorPositivo("vCOFINS", s.vCOFINS);
            W.Date("dCompet", s.dCompet);
            ValorPositivo("vOutro", s.vOutro);
            ValorPositivo("vDescIncond", s.vDescIncond);
            W.CloseGroup();
        }
        const nfe::TRetTrib& r = N.total.retTrib;
        if (Positivo(r.vRetPIS) || Positivo(r.vRetCOFINS) || Positivo(r.vRetCSLL)) {
            W.OpenGroup("retTrib");
            ValorPositivo("vRetPIS", r.vRetPIS);
            ValorPositivo("vRetCOFINS", r.vRetCOFINS);
            ValorPositivo("vRetCSLL", r.vRetCSLL);
            W.CloseGroup();
        }
        W.CloseGroup();
    }

    void Transp() {
        const nfe::TTransp& t = N.transp;
        W.OpenGroup("transp");
        W.Integer("modFrete", t.modFrete);
        const nfe::TTransporta& r = t.transporta;
        // Number, name or state is enough to open the carrier group; a carrier with only a
        // registration or an address is left out.
        if (!r.CNPJCPF.empty() || !r.xNome.empty() || !r.UF.empty()) {
            W.OpenGroup("transporta");
            Documento(r.CNPJCPF);
            Texto("xNome", r.xNome);
            Texto("IE", r.IE);
            Texto("xEnder", r.xEnder);
            Texto("xMun", r.xMun);
            Texto("UF", r.UF);
            W.CloseGroup();
        }
        // The plate decides: without it the vehicle's state and RNTC are not written.
        if (!t.veicTransp.placa.empty()) {
            W.OpenGroup("veicTransp");
            W.Value("placa", t.veicTransp.placa);
            Texto("UF", t.veicTransp.UF);
            Texto("RNTC", t.veicTransp.RNTC);
            W.CloseGroup();
        }
        for (const nfe::TVol& v : t.vol) {
            W.OpenGroup("vol");
            if (v.qVol > 0)
                W.Integer("qVol", v.qVol);
            Texto("esp", v.esp);
            Texto("marca", v.marca);
            Texto("nVol", v.nVol);
            if (Positivo(v.pesoL))
                W.Amount("pesoL", v.pesoL, "0.000");
            if (Positivo(v.pesoB))
                W.Amount("pesoB", v.pesoB, "0.000");
            W.CloseGroup();
        }
        W.CloseGroup();
    }

    void Cobr() {
        // Without at least one instalment the whole group is left out, the invoice data in fat
        // included, even when TemCobr is set.
        if (!N.TemCobr || N.cobr.dup.empty())
            return;
        const nfe::TCobr& c = N.cobr;
        W.OpenGroup("cobr");
        W.OpenGroup("fat");
        Texto("nFat", c.nFat);
        Valor("vOrig", c.vOrig);
        Valor("vDesc", c.vDesc);
        Valor("vLiq", c.vLiq);
        W.CloseGroup();
        for (const nfe::TDup& d : c.dup) {
            W.OpenGroup("dup");
            W.Value("nDup", d.nDup);
            W.Date("dVenc", d.dVenc);
            Valor("vDup", d.vDup);
            W.CloseGroup();
        }
        W.CloseGroup();
    }

    void InfIntermed() {
        if (!V4 || !N.TemInfIntermed)
            return;
        W.OpenGroup("infIntermed");
        W.Value("CNPJ", N.infIntermed.CNPJ);
        W.Value("idCadIntTran", N.infIntermed.idCadIntTran);
        W.CloseGroup();
    }

    void Pag() {
        if (!N.TemPag || N.pag.detPag.empty())
            return;
        W.OpenGroup("pag");
        for (const nfe::TDetPag& p : N.pag.detPag) {
            // The newer layout wraps each payment in detPag; 3.10 puts the fields directly into
            // pag. The opening and closing tests must stay the same, or the groups lose their
            // balance.
            if (V4)
                W.OpenGroup("detPag");
            if (V4)
                Texto("indPag", p.indPag);
            W.Value("tPag", p.tPag);
            Valor("vPag", p.vPag);
            if (p.TemCard) {
                W.OpenGroup("card");
                // An empty integration type is written as 2.
                W.Value("tpIntegra", p.tpIntegra.empty() ? "2" : p.tpIntegra);
                Texto("CNPJ", p.CNPJ);
                Texto("tBand", p.tBand);
                Texto("cAut", p.cAut);
                W.CloseGroup();
            }
            if (V4)
                W.CloseGroup();
        }
        if (V4)
            ValorPositivo("vTroco", N.pag.vTroco);
        W.CloseGroup();
    }

    void InfAdic() {
        if (Trim(N.infAdFisco).empty() && Trim(N.infCpl).empty())
            return;
        W.OpenGroup("infAdic");
        Texto("infAdFisco", N.infAdFisco);
        Texto("infCpl", N.infCpl);
        W.CloseGroup();
    }

    void RespTec(const std::string& chave) {
        if (!N.TemInfRespTec)
            return;
        const nfe::TInfRespTec& r = N.infRespTec;
        W.OpenGroup("infRespTec");
        W.Value("CNPJ", r.CNPJ);
        W.Value("xContato", r.xContato);
        W.Value("email", r.email);
        W.Value("fone", r.fone);
        // Identifier and hash are written together, and only when both the id and the secret are
        // configured. The id has two digits, so 1 becomes 01. The secret itself does not enter the
        // XML, only its hash with the key.
        if (O.IdCSRT > 0 && !O.CSRT.empty()) {
            W.Integer("idCSRT", O.IdCSRT, 2);
            W.Value("hashCSRT", HashCSRT(O.CSRT, chave));
        }
        W.CloseGroup();
    }

    void Supl(const std::string& chave) {
        // With tpEmis 9 the QR code contains the digest value, so the group is left out while the
        // options have none. A caller that obtains the digest later has to generate the text again
        // with it.
        if (N.ide.tpEmis == 9 && O.DigestValue.empty())
            return;
        W.OpenGroup("infNFeSupl");
        // CDATA keeps characters such as & in the address as they are, without escaping.
        W.CData("qrCode", O.URLQRCode + "?p=" + ParametroQRCodeNFCe(N, chave, O.IdCSC, O.CSC, O.DigestValue));
        W.Value("urlChave", O.URLChave);
        W.CloseGroup();
    }
};

} // namespace

// Builds the key from the note's current fields, so changing the issue date, issuer, series,
// number, tpEmis or cNF afterwards gives another key. The year enters with two digits: 2031
// becomes 31.
std::string ChaveNFeDe(const nfe::TNFe& pNFe) {
    int ano = 0, mes = 0, dia = 0;
    DecodeDate(pNFe.ide.dhEmi, ano, mes, dia);
    return TChaveNFe::Gerar(pNFe.ide.cUF, ano % 100, mes, pNFe.emit.CNPJCPF, pNFe.ide.mod, pNFe.ide.serie, pNFe.ide.nNF,
                            pNFe.ide.tpEmis, pNFe.ide.cNF)
        .Chave();
}

// The id is read as a number, which drops leading zeros: 000001 becomes 1, and a text that is no
// number becomes 0. The CSC follows the id with no separator, so for tpAmb 2 the hashed text is
// the key, then |2|2|1 and directly the CSC.
std::string HashQRCodeNFCe(const std::string& pChave, int pTpAmb, const std::string& pIdCSC, const std::string& pCSC) {
    const std::string id = std::to_string(StrToIntDef(pIdCSC, 0));
    return BytesToHex(Sha1(pChave + "|2|" + std::to_string(pTpAmb) + "|" + id + pCSC));
}

// Joins the fields with bars and ends with a hash in which the CSC takes part; the CSC itself is
// not in the result. The id is normalised as in HashQRCodeNFCe, since the visible id and the
// hashed one must agree.
std::string ParametroQRCodeNFCe(const nfe::TNFe& pNFe, const std::string& pChave, const std::string& pIdCSC,
                                const std::string& pCSC, const std::string& pDigestValue) {
    const std::string id = std::to_string(StrToIntDef(pIdCSC, 0));
    if (pNFe.ide.tpEmis != 9)
        return pChave + "|2|" + std::to_string(pNFe.ide.tpAmb) + "|" + id + "|" +
               HashQRCodeNFCe(pChave, pNFe.ide.tpAmb, pIdCSC, pCSC);
    int ano = 0, mes = 0, dia = 0;
    DecodeDate(pNFe.ide.dhEmi, ano, mes, dia);
    // The form for tpEmis 9 adds the day of issue, the total and the digest before the id. A note
    // of day 5 with a total of 150 gives |05|150.00| in the middle. The digest string is turned
    // into hex character by character, just as it was passed in.
    const std::string base = pChave + "|2|" + std::to_string(pNFe.ide.tpAmb) + "|" + TXMLWriter::IntegerText(dia, 2) +
                             "|" + TXMLWriter::AmountText(pNFe.total.ICMSTot.vNF, Valor2) + "|" +
                             BytesToHex(pDigestValue) + "|" + id;
    // The hash covers exactly the text before it plus the CSC, so any change to a field or its
    // format in base also changes the hash.
    return base + "|" + BytesToHex(Sha1(base + pCSC));
}

// The secret comes first and the key second; swapping them gives another hash. The 20 raw bytes of
// SHA-1 are encoded, not their hex form, which makes 28 Base64 characters.
std::string HashCSRT(const std::string& pCSRT, const std::string& pChave) {
    return EncodeBase64Bytes(Sha1(pCSRT + pChave));
}

// The writer lives only for this call, so holding the note and the options by reference is enough.
std::string GerarXMLNFe(const nfe::TNFe& pNFe, const TNFeWriterOptions& pOpcoes) {
    return TEscritor(pNFe, pOpcoes).Gera();
}
