-- Demo rows of the search dialogs (db/83_pesquisas.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_pesquisas() themselves.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE OR REPLACE FUNCTION carrega_demo_pesquisas() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'Loja Centro', 'T', 'SP') ON CONFLICT DO NOTHING;
    IF NOT EXISTS (SELECT 1 FROM kv_cfg) THEN
        INSERT INTO kv_cfg (natven) VALUES (1);
    END IF;
    UPDATE kv_cfg SET une_nome_sobrenome = 'F', categ1 = 'Região', categ2 = 'Ramo', categ3 = 'Porte',
                      nome_classificacao = 'Seção';
    INSERT INTO td_ct1 (codtab, nomct1, ct1ati) VALUES (1, 'Capital', 'T'), (2, 'Interior', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_ct2 (codtab, nomct2, ct2ati) VALUES (1, 'Construção', 'T'), (2, 'Varejo', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO td_ct3 (codtab, nomct3, ct3ati) VALUES (1, 'Pequeno', 'T'), (2, 'Grande', 'T') ON CONFLICT DO NOTHING;

    -- persons (FLGTIP 0) and companies
    INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom, nomtra, flgtip, numdoc, datnas, signat, telcon, celcon, codext,
                        categ1, categ2, categ3, pp_flg, tippar) VALUES
        ('001', '000201', 'MARIA', 'SILVA SANTOS', 'DONA MARIA', 0, '11122233396', '1980-05-10', 2, '1133334444', NULL,
         'EXT-77', 1, NULL, NULL, 'F', NULL),
        ('001', '000202', 'MARIANA', 'SILVA COSTA', NULL, 0, '22233344405', '1990-01-20', -2, NULL, '11988887777',
         NULL, 2, 1, NULL, 'F', NULL),
        ('001', '000203', 'JOAO', 'PEREIRA', NULL, 0, '33344455501', '1975-07-01', 2, NULL, NULL, NULL, NULL, NULL,
         NULL, 'T', NULL),
        ('001', '000204', 'D''AVILA', 'ROSA', NULL, 0, NULL, NULL, 2, NULL, NULL, NULL, NULL, NULL, NULL, 'F', NULL),
        ('001', '    12', 'CARLOS', 'MENDES', NULL, 0, '44455566607', NULL, 2, NULL, NULL, NULL, NULL, NULL, NULL,
         'F', NULL),
        ('001', '000301', 'ACME DISTRIBUIDORA LTDA', 'ACME', NULL, 1, '11222333000181', '2001-03-15', 2, NULL, NULL,
         NULL, NULL, 2, 2, 'F', NULL),
        ('001', '000302', 'TINTAS BRASIL SA', 'TINTAS BRASIL', NULL, 1, '22333444000172', NULL, 2, NULL, NULL, NULL,
         NULL, NULL, NULL, 'F', NULL),
        ('001', '000303', 'TRANSPORTES RAPIDO LTDA', 'RAPIDO', NULL, 1, '33444555000163', NULL, 2, NULL, NULL, NULL,
         NULL, NULL, NULL, 'F', 'T')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_rel (filpar, codpar, tippar) VALUES
        ('001', '000301', 'F'), ('001', '000302', 'F'), ('001', '000302', 'M'), ('001', '000303', 'T'),
        ('001', '000203', 'I')
        ON CONFLICT DO NOTHING;
    -- the spouse of JOAO and a contact of MARIA whose name also starts with MARIA SILVA
    INSERT INTO kv_spc (filcli, codcli, conjug, telcon, numcel, numtel) VALUES
        ('001', '000203', 'ANA PEREIRA', NULL, '21977776666', '2133332222') ON CONFLICT DO NOTHING;
    INSERT INTO kv_con (filcli, codcli, numcon, contat, telcon, celcon, numfax) VALUES
        ('001', '000201', 1, 'MARIA SILVA JUNIOR', '1155556666', NULL, NULL) ON CONFLICT DO NOTHING;
    INSERT INTO kv_end (filcli, codcli, filend, numend, tipend, endere, numdoc, numfon, numfax, signat) VALUES
        ('001', '000301', '001', 1, 1, 'Rua do Comércio', '11222333000262', '1140401010', '1140401011', 2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_vei (placas, filcli, codcli, veiati, desvei) VALUES ('ABC1234', '001', '000303', 'T', 'Caminhão')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu, filcli, codcli, signat)
        VALUES ('001', '000020', 'JOAOP', 'João Pereira', '001', '000203', 2) ON CONFLICT DO NOTHING;
    -- a sale in the last half second of 31/03/2026 and one just after it
    INSERT INTO kv_ven (codfil, sequen, filcli, codcli, dathor, vlrliq) VALUES
        ('001', 'PQ0001', '001', '000201', '2026-03-31 23:59:59.5', 100),
        ('001', 'PQ0002', '001', '000202', '2026-04-01 00:00:00.5', 50)
        ON CONFLICT DO NOTHING;

    INSERT INTO kv_cla (codfil, sequen, descla, codext, signat) VALUES
        ('001', '        12', 'FERRAGENS', 'F-12', 2),
        ('001', '         7', 'ACABAMENTO', 'A-07', 2),
        ('001', '        13', 'TINTAS ANTIGAS', 'T-13', -2)
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_cid (codcid, descid) VALUES
        ('E10', 'DIABETES MELLITUS INSULINO-DEPENDENTE'), ('E11', 'Diabetes mellitus não insulino-dependente'),
        ('O24', 'DIABETES MELLITUS NA GRAVIDEZ'), ('I10', 'HIPERTENSÃO ESSENCIAL')
        ON CONFLICT DO NOTHING;
    INSERT INTO kv_dro (coddro, desdro) VALUES
        (1, 'METFORMINA 850MG'), (2, 'INSULINA NPH'), (3, 'LOSARTANA 50MG')
        ON CONFLICT DO NOTHING;
END;
$$;

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_pesquisas();
\endif
