-- The DAV rows as the DAV screen writes them while a DAV is typed: the row versions of the header and the
-- items, and the lost-sale rows.

-- Row versions of KV_ORC, KV_IOR and KV_VEN. A statement that sends SIGNAT must send the version stored, which then
-- moves on to (version + 1) mod 100000; the writer moves its own copy on likewise. An item written with
-- DUMMY 'L' (the profitability rewrite, whose writer keeps its copy) keeps its version. Statements that do
-- not send SIGNAT are not checked.
CREATE OR REPLACE FUNCTION kv_versao_registro() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_TABLE_NAME = 'kv_ior' THEN
        IF NEW.dummy IS NOT DISTINCT FROM 'L' THEN
            NEW.signat := OLD.signat;
            RETURN NEW;
        END IF;
    END IF;
    IF COALESCE(NEW.signat, 0) <> COALESCE(OLD.signat, 0) THEN
        RAISE EXCEPTION 'Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.'
            USING ERRCODE = 'P0001', TABLE = TG_TABLE_NAME, COLUMN = 'signat';
    END IF;
    NEW.signat := (COALESCE(OLD.signat, 0) + 1) % 100000;
    RETURN NEW;
END $$;

CREATE TRIGGER tg_orc_signat BEFORE UPDATE OF signat ON kv_orc
    FOR EACH ROW EXECUTE FUNCTION kv_versao_registro();
CREATE TRIGGER tg_ior_signat BEFORE UPDATE OF signat ON kv_ior
    FOR EACH ROW EXECUTE FUNCTION kv_versao_registro();
CREATE TRIGGER tg_ven_signat BEFORE UPDATE OF signat ON kv_ven
    FOR EACH ROW EXECUTE FUNCTION kv_versao_registro();

-- Lost sales: the rows typed at the counter, and one row per item of a lost DAV (FILPED, TIPPED, NUMPED);
-- STATUS 'R' marks the rows of a DAV whose customer approved it later. The writers send no SEQUEN.
CREATE SEQUENCE sqvpe AS bigint START 1;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE sqvpe TO PUBLIC;
CREATE TABLE kv_vpe (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filmat   VARCHAR(3),
    codmat   VARCHAR(6),
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    qtdper   NUMERIC(15,4),
    codvpe   INTEGER,
    filcli   VARCHAR(3),
    codcli   VARCHAR(6),
    filvdd   VARCHAR(3),
    codvdd   VARCHAR(6),
    datvpe   TIMESTAMP,
    observ   TEXT,
    comple   VARCHAR(254),
    codctr   INTEGER,
    filped   VARCHAR(3),
    tipped   CHAR(1),
    numped   VARCHAR(10),
    status   CHAR(1),
    CONSTRAINT pk_vpe PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_vpe_orc ON kv_vpe (filped, tipped, numped);

-- The counter dialog's insert names SEQUEN with an empty value, so a default would not serve.
CREATE OR REPLACE FUNCTION kv_vpe_sequen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
        NEW.sequen := lpad(nextval('sqvpe')::text, 10, ' ');
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER tg_vpe_sequen BEFORE INSERT ON kv_vpe FOR EACH ROW EXECUTE FUNCTION kv_vpe_sequen();

-- Rules of complementary products: a product (or one of its cells) suggests a product (or cell) or every
-- product of a classification and producer.
CREATE TABLE kv_cxg (
    filmat   VARCHAR(3) NOT NULL,
    codmat   VARCHAR(6) NOT NULL,
    codcor   VARCHAR(5),
    codtam   VARCHAR(5),
    filcxg   VARCHAR(3),
    codcxg   VARCHAR(6),
    corcxg   VARCHAR(5),
    tamcxg   VARCHAR(5),
    class1   VARCHAR(30),
    class2   VARCHAR(30),
    class3   VARCHAR(30),
    class4   VARCHAR(30),
    depart   VARCHAR(30),
    tipmar   CHAR(1),
    filmar   VARCHAR(3),
    codmar   INTEGER
);
CREATE INDEX ix_cxg_pro ON kv_cxg (filmat, codmat);

-- The supplier-purchase routines the DAV conclusion calls belong to the back office; these development forms
-- only record each call with its arguments as received.
CREATE TABLE dev_encomenda_chamada (
    sequen   INTEGER GENERATED ALWAYS AS IDENTITY,
    rotina   VARCHAR(30) NOT NULL,
    codfil   VARCHAR(3),
    filped   VARCHAR(3),
    tipped   CHAR(1),
    numped   VARCHAR(10),
    numite   INTEGER,
    qtdite   VARCHAR(30),
    CONSTRAINT pk_dev_encomenda_chamada PRIMARY KEY (sequen)
);

CREATE OR REPLACE FUNCTION processa_encomenda(p_codfil TEXT, p_filped TEXT, p_tipped TEXT, p_numped TEXT,
                                              p_numite INTEGER) RETURNS VOID LANGUAGE sql AS $$
    INSERT INTO dev_encomenda_chamada (rotina, codfil, filped, tipped, numped, numite)
    VALUES ('PROCESSA_ENCOMENDA', p_codfil, p_filped, p_tipped, p_numped, p_numite);
$$;

CREATE OR REPLACE FUNCTION altera_encomenda_pedido(p_codfil TEXT, p_filped TEXT, p_tipped TEXT, p_numped TEXT,
                                                   p_numite INTEGER, p_qtdite NUMERIC) RETURNS VOID LANGUAGE sql AS $$
    INSERT INTO dev_encomenda_chamada (rotina, codfil, filped, tipped, numped, numite, qtdite)
    VALUES ('ALTERA_ENCOMENDA_PEDIDO', p_codfil, p_filped, p_tipped, p_numped, p_numite, p_qtdite::TEXT);
$$;
