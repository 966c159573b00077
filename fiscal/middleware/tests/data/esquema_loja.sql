--
-- PostgreSQL database dump
--



SET statement_timeout = 0;
SET lock_timeout = 0;
SET idle_in_transaction_session_timeout = 0;
SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
SELECT pg_catalog.set_config('search_path', '', false);
SET check_function_bodies = false;
SET xmloption = content;
SET client_min_messages = warning;
SET row_security = off;

--
-- Name: equal(numeric, numeric); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.equal(p_valor1 numeric, p_valor2 numeric) RETURNS integer
    LANGUAGE plpgsql IMMUTABLE
    AS $$
BEGIN
    IF p_valor1 IS NULL AND p_valor2 IS NULL THEN
        RETURN 1;
    END IF;
    IF p_valor1 IS NULL OR p_valor2 IS NULL OR p_valor1 <> p_valor2 THEN
        RETURN 0;
    END IF;
    RETURN 1;
END;
$$;


--
-- Name: equal(timestamp without time zone, timestamp without time zone); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.equal(p_valor1 timestamp without time zone, p_valor2 timestamp without time zone) RETURNS integer
    LANGUAGE plpgsql IMMUTABLE
    AS $$
BEGIN
    IF p_valor1 IS NULL AND p_valor2 IS NULL THEN
        RETURN 1;
    END IF;
    IF p_valor1 IS NULL OR p_valor2 IS NULL OR p_valor1 <> p_valor2 THEN
        RETURN 0;
    END IF;
    RETURN 1;
END;
$$;


--
-- Name: equal(character varying, character varying); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.equal(p_valor1 character varying, p_valor2 character varying) RETURNS integer
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF (p_valor1 IS NULL AND trim(p_valor2) = '') OR (p_valor2 IS NULL AND trim(p_valor1) = '') THEN
        RAISE NOTICE 'Foi comparado um valor vazio com um valor nulo';
    END IF;
    IF p_valor1 IS NULL AND p_valor2 IS NULL THEN
        RETURN 1;
    END IF;
    IF p_valor1 IS NULL OR p_valor2 IS NULL OR p_valor1 <> p_valor2 THEN
        RETURN 0;
    END IF;
    RETURN 1;
END;
$$;


--
-- Name: text_concat(text, text); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.text_concat(p_texto1 text, p_texto2 text) RETURNS text
    LANGUAGE plpgsql IMMUTABLE
    AS $$
BEGIN
    IF p_texto1 IS NULL THEN
        RETURN p_texto2;
    END IF;
    RETURN p_texto1 || chr(13) || chr(10) || p_texto2;
END;
$$;


--
-- Name: tg_log_configuracao(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tg_log_configuracao() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('configuracao', NEW.cfg_id, statement_timestamp(), '', 'I');
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('configuracao', OLD.cfg_id, statement_timestamp(), '', 'E');
    ELSIF TG_OP = 'UPDATE' THEN
        IF Equal(OLD.cfg_config, NEW.cfg_config) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('configuracao', NEW.cfg_id, statement_timestamp(), 'cfg_config', NULL, NULL, 'A');
        END IF;
        IF Equal(OLD.cfg_id, NEW.cfg_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('configuracao', NEW.cfg_id, statement_timestamp(), 'cfg_id', OLD.cfg_id::text, NEW.cfg_id::text, 'A');
        END IF;
    END IF;
    RETURN NULL;
END;
$$;


--
-- Name: tg_log_csrt(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tg_log_csrt() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('csrt', NEW.crt_id, statement_timestamp(), '', 'I');
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('csrt', OLD.crt_id, statement_timestamp(), '', 'E');
    ELSIF TG_OP = 'UPDATE' THEN
        IF Equal(OLD.crt_csrt, NEW.crt_csrt) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('csrt', NEW.crt_id, statement_timestamp(), 'crt_csrt', OLD.crt_csrt::text, NEW.crt_csrt::text, 'A');
        END IF;
        IF Equal(OLD.crt_datacsrt, NEW.crt_datacsrt) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('csrt', NEW.crt_id, statement_timestamp(), 'crt_datacsrt', OLD.crt_datacsrt::text, NEW.crt_datacsrt::text, 'A');
        END IF;
        IF Equal(OLD.crt_id, NEW.crt_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('csrt', NEW.crt_id, statement_timestamp(), 'crt_id', OLD.crt_id::text, NEW.crt_id::text, 'A');
        END IF;
        IF Equal(OLD.crt_idcsrt, NEW.crt_idcsrt) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('csrt', NEW.crt_id, statement_timestamp(), 'crt_idcsrt', OLD.crt_idcsrt::text, NEW.crt_idcsrt::text, 'A');
        END IF;
        IF Equal(OLD.crt_uf, NEW.crt_uf) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('csrt', NEW.crt_id, statement_timestamp(), 'crt_uf', OLD.crt_uf::text, NEW.crt_uf::text, 'A');
        END IF;
    END IF;
    RETURN NULL;
END;
$$;


--
-- Name: tg_log_email(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tg_log_email() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('email', NEW.ema_id, statement_timestamp(), '', 'I');
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('email', OLD.ema_id, statement_timestamp(), '', 'E');
    ELSIF TG_OP = 'UPDATE' THEN
        IF Equal(OLD.ema_assunto, NEW.ema_assunto) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_assunto', OLD.ema_assunto::text, NEW.ema_assunto::text, 'A');
        END IF;
        IF Equal(OLD.ema_cnpj, NEW.ema_cnpj) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_cnpj', OLD.ema_cnpj::text, NEW.ema_cnpj::text, 'A');
        END IF;
        IF Equal(OLD.ema_datinc, NEW.ema_datinc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_datinc', OLD.ema_datinc::text, NEW.ema_datinc::text, 'A');
        END IF;
        IF Equal(OLD.ema_de, NEW.ema_de) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_de', OLD.ema_de::text, NEW.ema_de::text, 'A');
        END IF;
        IF Equal(OLD.ema_export, NEW.ema_export) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_export', OLD.ema_export::text, NEW.ema_export::text, 'A');
        END IF;
        IF Equal(OLD.ema_gua_id, NEW.ema_gua_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_gua_id', OLD.ema_gua_id::text, NEW.ema_gua_id::text, 'A');
        END IF;
        IF Equal(OLD.ema_id, NEW.ema_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_id', OLD.ema_id::text, NEW.ema_id::text, 'A');
        END IF;
        IF Equal(OLD.ema_id_replicacao, NEW.ema_id_replicacao) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_id_replicacao', OLD.ema_id_replicacao::text, NEW.ema_id_replicacao::text, 'A');
        END IF;
        IF Equal(OLD.ema_isowner, NEW.ema_isowner) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_isowner', OLD.ema_isowner::text, NEW.ema_isowner::text, 'A');
        END IF;
        IF Equal(OLD.ema_msg, NEW.ema_msg) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_msg', OLD.ema_msg::text, NEW.ema_msg::text, 'A');
        END IF;
        IF Equal(OLD.ema_msgerro, NEW.ema_msgerro) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_msgerro', OLD.ema_msgerro::text, NEW.ema_msgerro::text, 'A');
        END IF;
        IF Equal(OLD.ema_para, NEW.ema_para) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_para', OLD.ema_para::text, NEW.ema_para::text, 'A');
        END IF;
        IF Equal(OLD.ema_situacao, NEW.ema_situacao) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('email', NEW.ema_id, statement_timestamp(), 'ema_situacao', OLD.ema_situacao::text, NEW.ema_situacao::text, 'A');
        END IF;
    END IF;
    RETURN NULL;
END;
$$;


--
-- Name: tg_log_emailanexo(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tg_log_emailanexo() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('emailanexo', NEW.emaanx_id, statement_timestamp(), '', 'I');
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('emailanexo', OLD.emaanx_id, statement_timestamp(), '', 'E');
    ELSIF TG_OP = 'UPDATE' THEN
        IF Equal(OLD.emaanx_conteudo, NEW.emaanx_conteudo) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('emailanexo', NEW.emaanx_id, statement_timestamp(), 'emaanx_conteudo', OLD.emaanx_conteudo::text, NEW.emaanx_conteudo::text, 'A');
        END IF;
        IF Equal(OLD.emaanx_ema_id, NEW.emaanx_ema_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('emailanexo', NEW.emaanx_id, statement_timestamp(), 'emaanx_ema_id', OLD.emaanx_ema_id::text, NEW.emaanx_ema_id::text, 'A');
        END IF;
        IF Equal(OLD.emaanx_id, NEW.emaanx_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('emailanexo', NEW.emaanx_id, statement_timestamp(), 'emaanx_id', OLD.emaanx_id::text, NEW.emaanx_id::text, 'A');
        END IF;
        IF Equal(OLD.emaanx_nomearquivo, NEW.emaanx_nomearquivo) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('emailanexo', NEW.emaanx_id, statement_timestamp(), 'emaanx_nomearquivo', OLD.emaanx_nomearquivo::text, NEW.emaanx_nomearquivo::text, 'A');
        END IF;
    END IF;
    RETURN NULL;
END;
$$;


--
-- Name: tg_log_evento(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tg_log_evento() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('evento', NEW.eve_id, statement_timestamp(), '', 'I');
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('evento', OLD.eve_id, statement_timestamp(), '', 'E');
    ELSIF TG_OP = 'UPDATE' THEN
        IF Equal(OLD.eve_contagem, NEW.eve_contagem) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_contagem', OLD.eve_contagem::text, NEW.eve_contagem::text, 'A');
        END IF;
        IF Equal(OLD.eve_cstat, NEW.eve_cstat) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_cstat', OLD.eve_cstat::text, NEW.eve_cstat::text, 'A');
        END IF;
        IF Equal(OLD.eve_datinc, NEW.eve_datinc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_datinc', OLD.eve_datinc::text, NEW.eve_datinc::text, 'A');
        END IF;
        IF Equal(OLD.eve_export, NEW.eve_export) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_export', OLD.eve_export::text, NEW.eve_export::text, 'A');
        END IF;
        IF Equal(OLD.eve_gua_id, NEW.eve_gua_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_gua_id', OLD.eve_gua_id::text, NEW.eve_gua_id::text, 'A');
        END IF;
        IF Equal(OLD.eve_id, NEW.eve_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_id', OLD.eve_id::text, NEW.eve_id::text, 'A');
        END IF;
        IF Equal(OLD.eve_id_replicacao, NEW.eve_id_replicacao) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_id_replicacao', OLD.eve_id_replicacao::text, NEW.eve_id_replicacao::text, 'A');
        END IF;
        IF Equal(OLD.eve_isowner, NEW.eve_isowner) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_isowner', OLD.eve_isowner::text, NEW.eve_isowner::text, 'A');
        END IF;
        IF Equal(OLD.eve_motivo, NEW.eve_motivo) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_motivo', OLD.eve_motivo::text, NEW.eve_motivo::text, 'A');
        END IF;
        IF Equal(OLD.eve_msgerr, NEW.eve_msgerr) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_msgerr', OLD.eve_msgerr::text, NEW.eve_msgerr::text, 'A');
        END IF;
        IF Equal(OLD.eve_ok, NEW.eve_ok) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_ok', OLD.eve_ok::text, NEW.eve_ok::text, 'A');
        END IF;
        IF Equal(OLD.eve_texto, NEW.eve_texto) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_texto', OLD.eve_texto::text, NEW.eve_texto::text, 'A');
        END IF;
        IF Equal(OLD.eve_xml, NEW.eve_xml) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('evento', NEW.eve_id, statement_timestamp(), 'eve_xml', OLD.eve_xml::text, NEW.eve_xml::text, 'A');
        END IF;
    END IF;
    RETURN NULL;
END;
$$;


--
-- Name: tg_log_fiscoestoque(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tg_log_fiscoestoque() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), '', 'I');
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('fiscoestoque', OLD.fisest_id, statement_timestamp(), '', 'E');
    ELSIF TG_OP = 'UPDATE' THEN
        IF Equal(OLD.fisest_codfilial, NEW.fisest_codfilial) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_codfilial', OLD.fisest_codfilial::text, NEW.fisest_codfilial::text, 'A');
        END IF;
        IF Equal(OLD.fisest_codope, NEW.fisest_codope) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_codope', OLD.fisest_codope::text, NEW.fisest_codope::text, 'A');
        END IF;
        IF Equal(OLD.fisest_codprc, NEW.fisest_codprc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_codprc', OLD.fisest_codprc::text, NEW.fisest_codprc::text, 'A');
        END IF;
        IF Equal(OLD.fisest_conteudo, NEW.fisest_conteudo) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_conteudo', OLD.fisest_conteudo::text, NEW.fisest_conteudo::text, 'A');
        END IF;
        IF Equal(OLD.fisest_dataestoque, NEW.fisest_dataestoque) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_dataestoque', OLD.fisest_dataestoque::text, NEW.fisest_dataestoque::text, 'A');
        END IF;
        IF Equal(OLD.fisest_datenv, NEW.fisest_datenv) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_datenv', OLD.fisest_datenv::text, NEW.fisest_datenv::text, 'A');
        END IF;
        IF Equal(OLD.fisest_datinc, NEW.fisest_datinc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_datinc', OLD.fisest_datinc::text, NEW.fisest_datinc::text, 'A');
        END IF;
        IF Equal(OLD.fisest_erro, NEW.fisest_erro) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_erro', OLD.fisest_erro::text, NEW.fisest_erro::text, 'A');
        END IF;
        IF Equal(OLD.fisest_id, NEW.fisest_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_id', OLD.fisest_id::text, NEW.fisest_id::text, 'A');
        END IF;
        IF Equal(OLD.fisest_msgope, NEW.fisest_msgope) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_msgope', OLD.fisest_msgope::text, NEW.fisest_msgope::text, 'A');
        END IF;
        IF Equal(OLD.fisest_msgprc, NEW.fisest_msgprc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_msgprc', OLD.fisest_msgprc::text, NEW.fisest_msgprc::text, 'A');
        END IF;
        IF Equal(OLD.fisest_msgret, NEW.fisest_msgret) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_msgret', OLD.fisest_msgret::text, NEW.fisest_msgret::text, 'A');
        END IF;
        IF Equal(OLD.fisest_recibo, NEW.fisest_recibo) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_recibo', OLD.fisest_recibo::text, NEW.fisest_recibo::text, 'A');
        END IF;
        IF Equal(OLD.fisest_xmlret, NEW.fisest_xmlret) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoestoque', NEW.fisest_id, statement_timestamp(), 'fisest_xmlret', OLD.fisest_xmlret::text, NEW.fisest_xmlret::text, 'A');
        END IF;
    END IF;
    RETURN NULL;
END;
$$;


--
-- Name: tg_log_fiscoreducaoz(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tg_log_fiscoreducaoz() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), '', 'I');
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('fiscoreducaoz', OLD.fisred_id, statement_timestamp(), '', 'E');
    ELSIF TG_OP = 'UPDATE' THEN
        IF Equal(OLD.fisred_codfilial, NEW.fisred_codfilial) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_codfilial', OLD.fisred_codfilial::text, NEW.fisred_codfilial::text, 'A');
        END IF;
        IF Equal(OLD.fisred_codope, NEW.fisred_codope) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_codope', OLD.fisred_codope::text, NEW.fisred_codope::text, 'A');
        END IF;
        IF Equal(OLD.fisred_codprc, NEW.fisred_codprc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_codprc', OLD.fisred_codprc::text, NEW.fisred_codprc::text, 'A');
        END IF;
        IF Equal(OLD.fisred_conteudo, NEW.fisred_conteudo) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_conteudo', OLD.fisred_conteudo::text, NEW.fisred_conteudo::text, 'A');
        END IF;
        IF Equal(OLD.fisred_cro, NEW.fisred_cro) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_cro', OLD.fisred_cro::text, NEW.fisred_cro::text, 'A');
        END IF;
        IF Equal(OLD.fisred_crz, NEW.fisred_crz) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_crz', OLD.fisred_crz::text, NEW.fisred_crz::text, 'A');
        END IF;
        IF Equal(OLD.fisred_datareducaoz, NEW.fisred_datareducaoz) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_datareducaoz', OLD.fisred_datareducaoz::text, NEW.fisred_datareducaoz::text, 'A');
        END IF;
        IF Equal(OLD.fisred_datenv, NEW.fisred_datenv) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_datenv', OLD.fisred_datenv::text, NEW.fisred_datenv::text, 'A');
        END IF;
        IF Equal(OLD.fisred_datinc, NEW.fisred_datinc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_datinc', OLD.fisred_datinc::text, NEW.fisred_datinc::text, 'A');
        END IF;
        IF Equal(OLD.fisred_erro, NEW.fisred_erro) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_erro', OLD.fisred_erro::text, NEW.fisred_erro::text, 'A');
        END IF;
        IF Equal(OLD.fisred_id, NEW.fisred_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_id', OLD.fisred_id::text, NEW.fisred_id::text, 'A');
        END IF;
        IF Equal(OLD.fisred_msgope, NEW.fisred_msgope) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_msgope', OLD.fisred_msgope::text, NEW.fisred_msgope::text, 'A');
        END IF;
        IF Equal(OLD.fisred_msgprc, NEW.fisred_msgprc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_msgprc', OLD.fisred_msgprc::text, NEW.fisred_msgprc::text, 'A');
        END IF;
        IF Equal(OLD.fisred_msgret, NEW.fisred_msgret) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_msgret', OLD.fisred_msgret::text, NEW.fisred_msgret::text, 'A');
        END IF;
        IF Equal(OLD.fisred_numecf, NEW.fisred_numecf) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_numecf', OLD.fisred_numecf::text, NEW.fisred_numecf::text, 'A');
        END IF;
        IF Equal(OLD.fisred_recibo, NEW.fisred_recibo) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_recibo', OLD.fisred_recibo::text, NEW.fisred_recibo::text, 'A');
        END IF;
        IF Equal(OLD.fisred_xmlret, NEW.fisred_xmlret) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('fiscoreducaoz', NEW.fisred_id, statement_timestamp(), 'fisred_xmlret', OLD.fisred_xmlret::text, NEW.fisred_xmlret::text, 'A');
        END IF;
    END IF;
    RETURN NULL;
END;
$$;


--
-- Name: tg_log_guarda(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tg_log_guarda() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('guarda', NEW.gua_id, statement_timestamp(), '', 'I');
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('guarda', OLD.gua_id, statement_timestamp(), '', 'E');
    ELSIF TG_OP = 'UPDATE' THEN
        IF Equal(OLD.gua_canhoto, NEW.gua_canhoto) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_canhoto', OLD.gua_canhoto::text, NEW.gua_canhoto::text, 'A');
        END IF;
        IF Equal(OLD.gua_chavea, NEW.gua_chavea) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_chavea', OLD.gua_chavea::text, NEW.gua_chavea::text, 'A');
        END IF;
        IF Equal(OLD.gua_chaveduv, NEW.gua_chaveduv) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_chaveduv', OLD.gua_chaveduv::text, NEW.gua_chaveduv::text, 'A');
        END IF;
        IF Equal(OLD.gua_cnpj, NEW.gua_cnpj) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_cnpj', OLD.gua_cnpj::text, NEW.gua_cnpj::text, 'A');
        END IF;
        IF Equal(OLD.gua_codfil, NEW.gua_codfil) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_codfil', OLD.gua_codfil::text, NEW.gua_codfil::text, 'A');
        END IF;
        IF Equal(OLD.gua_codser, NEW.gua_codser) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_codser', OLD.gua_codser::text, NEW.gua_codser::text, 'A');
        END IF;
        IF Equal(OLD.gua_dataautorizacao, NEW.gua_dataautorizacao) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_dataautorizacao', OLD.gua_dataautorizacao::text, NEW.gua_dataautorizacao::text, 'A');
        END IF;
        IF Equal(OLD.gua_datacanc, NEW.gua_datacanc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_datacanc', OLD.gua_datacanc::text, NEW.gua_datacanc::text, 'A');
        END IF;
        IF Equal(OLD.gua_datcont, NEW.gua_datcont) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_datcont', OLD.gua_datcont::text, NEW.gua_datcont::text, 'A');
        END IF;
        IF Equal(OLD.gua_datenv, NEW.gua_datenv) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_datenv', OLD.gua_datenv::text, NEW.gua_datenv::text, 'A');
        END IF;
        IF Equal(OLD.gua_datinc, NEW.gua_datinc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_datinc', OLD.gua_datinc::text, NEW.gua_datinc::text, 'A');
        END IF;
        IF Equal(OLD.gua_emailpara, NEW.gua_emailpara) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_emailpara', OLD.gua_emailpara::text, NEW.gua_emailpara::text, 'A');
        END IF;
        IF Equal(OLD.gua_export, NEW.gua_export) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_export', OLD.gua_export::text, NEW.gua_export::text, 'A');
        END IF;
        IF Equal(OLD.gua_exptabfis, NEW.gua_exptabfis) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_exptabfis', OLD.gua_exptabfis::text, NEW.gua_exptabfis::text, 'A');
        END IF;
        IF Equal(OLD.gua_id, NEW.gua_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_id', OLD.gua_id::text, NEW.gua_id::text, 'A');
        END IF;
        IF Equal(OLD.gua_impressaoautomatica, NEW.gua_impressaoautomatica) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_impressaoautomatica', OLD.gua_impressaoautomatica::text, NEW.gua_impressaoautomatica::text, 'A');
        END IF;
        IF Equal(OLD.gua_impressora, NEW.gua_impressora) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_impressora', OLD.gua_impressora::text, NEW.gua_impressora::text, 'A');
        END IF;
        IF Equal(OLD.gua_imprimiu, NEW.gua_imprimiu) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_imprimiu', OLD.gua_imprimiu::text, NEW.gua_imprimiu::text, 'A');
        END IF;
        IF Equal(OLD.gua_lote, NEW.gua_lote) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_lote', OLD.gua_lote::text, NEW.gua_lote::text, 'A');
        END IF;
        IF Equal(OLD.gua_mensageria, NEW.gua_mensageria) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_mensageria', OLD.gua_mensageria::text, NEW.gua_mensageria::text, 'A');
        END IF;
        IF Equal(OLD.gua_modfis, NEW.gua_modfis) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_modfis', OLD.gua_modfis::text, NEW.gua_modfis::text, 'A');
        END IF;
        IF Equal(OLD.gua_msg, NEW.gua_msg) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_msg', OLD.gua_msg::text, NEW.gua_msg::text, 'A');
        END IF;
        IF Equal(OLD.gua_msgjson, NEW.gua_msgjson) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_msgjson', OLD.gua_msgjson::text, NEW.gua_msgjson::text, 'A');
        END IF;
        IF Equal(OLD.gua_nfsecodigocancelamento, NEW.gua_nfsecodigocancelamento) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_nfsecodigocancelamento', OLD.gua_nfsecodigocancelamento::text, NEW.gua_nfsecodigocancelamento::text, 'A');
        END IF;
        IF Equal(OLD.gua_nfsecodigoverificacao, NEW.gua_nfsecodigoverificacao) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_nfsecodigoverificacao', OLD.gua_nfsecodigoverificacao::text, NEW.gua_nfsecodigoverificacao::text, 'A');
        END IF;
        IF Equal(OLD.gua_nfsenumero, NEW.gua_nfsenumero) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_nfsenumero', OLD.gua_nfsenumero::text, NEW.gua_nfsenumero::text, 'A');
        END IF;
        IF Equal(OLD.gua_nfsexmlcancelamento, NEW.gua_nfsexmlcancelamento) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_nfsexmlcancelamento', OLD.gua_nfsexmlcancelamento::text, NEW.gua_nfsexmlcancelamento::text, 'A');
        END IF;
        IF Equal(OLD.gua_nfsexmlconsulta, NEW.gua_nfsexmlconsulta) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_nfsexmlconsulta', OLD.gua_nfsexmlconsulta::text, NEW.gua_nfsexmlconsulta::text, 'A');
        END IF;
        IF Equal(OLD.gua_numecf, NEW.gua_numecf) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_numecf', OLD.gua_numecf::text, NEW.gua_numecf::text, 'A');
        END IF;
        IF Equal(OLD.gua_numnot, NEW.gua_numnot) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_numnot', OLD.gua_numnot::text, NEW.gua_numnot::text, 'A');
        END IF;
        IF Equal(OLD.gua_operacao, NEW.gua_operacao) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_operacao', OLD.gua_operacao::text, NEW.gua_operacao::text, 'A');
        END IF;
        IF Equal(OLD.gua_orichavea, NEW.gua_orichavea) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_orichavea', OLD.gua_orichavea::text, NEW.gua_orichavea::text, 'A');
        END IF;
        IF Equal(OLD.gua_oricodfil, NEW.gua_oricodfil) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_oricodfil', OLD.gua_oricodfil::text, NEW.gua_oricodfil::text, 'A');
        END IF;
        IF Equal(OLD.gua_oricodser, NEW.gua_oricodser) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_oricodser', OLD.gua_oricodser::text, NEW.gua_oricodser::text, 'A');
        END IF;
        IF Equal(OLD.gua_orimodfis, NEW.gua_orimodfis) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_orimodfis', OLD.gua_orimodfis::text, NEW.gua_orimodfis::text, 'A');
        END IF;
        IF Equal(OLD.gua_orinumecf, NEW.gua_orinumecf) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_orinumecf', OLD.gua_orinumecf::text, NEW.gua_orinumecf::text, 'A');
        END IF;
        IF Equal(OLD.gua_orinumnot, NEW.gua_orinumnot) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_orinumnot', OLD.gua_orinumnot::text, NEW.gua_orinumnot::text, 'A');
        END IF;
        IF Equal(OLD.gua_propria, NEW.gua_propria) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_propria', OLD.gua_propria::text, NEW.gua_propria::text, 'A');
        END IF;
        IF Equal(OLD.gua_protocolo, NEW.gua_protocolo) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_protocolo', OLD.gua_protocolo::text, NEW.gua_protocolo::text, 'A');
        END IF;
        IF Equal(OLD.gua_protocolocanc, NEW.gua_protocolocanc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_protocolocanc', OLD.gua_protocolocanc::text, NEW.gua_protocolocanc::text, 'A');
        END IF;
        IF Equal(OLD.gua_recibo, NEW.gua_recibo) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_recibo', OLD.gua_recibo::text, NEW.gua_recibo::text, 'A');
        END IF;
        IF Equal(OLD.gua_satcfe, NEW.gua_satcfe) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_satcfe', OLD.gua_satcfe::text, NEW.gua_satcfe::text, 'A');
        END IF;
        IF Equal(OLD.gua_satrecibocanc, NEW.gua_satrecibocanc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_satrecibocanc', OLD.gua_satrecibocanc::text, NEW.gua_satrecibocanc::text, 'A');
        END IF;
        IF Equal(OLD.gua_satrecibovenda, NEW.gua_satrecibovenda) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_satrecibovenda', OLD.gua_satrecibovenda::text, NEW.gua_satrecibovenda::text, 'A');
        END IF;
        IF Equal(OLD.gua_satserie, NEW.gua_satserie) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_satserie', OLD.gua_satserie::text, NEW.gua_satserie::text, 'A');
        END IF;
        IF Equal(OLD.gua_satsessao, NEW.gua_satsessao) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_satsessao', OLD.gua_satsessao::text, NEW.gua_satsessao::text, 'A');
        END IF;
        IF Equal(OLD.gua_sitduv, NEW.gua_sitduv) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_sitduv', OLD.gua_sitduv::text, NEW.gua_sitduv::text, 'A');
        END IF;
        IF Equal(OLD.gua_situacao, NEW.gua_situacao) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_situacao', OLD.gua_situacao::text, NEW.gua_situacao::text, 'A');
        END IF;
        IF Equal(OLD.gua_xml, NEW.gua_xml) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_xml', OLD.gua_xml::text, NEW.gua_xml::text, 'A');
        END IF;
        IF Equal(OLD.gua_xml_aux, NEW.gua_xml_aux) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_xml_aux', OLD.gua_xml_aux::text, NEW.gua_xml_aux::text, 'A');
        END IF;
        IF Equal(OLD.gua_xml_canc, NEW.gua_xml_canc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_xml_canc', OLD.gua_xml_canc::text, NEW.gua_xml_canc::text, 'A');
        END IF;
        IF Equal(OLD.gua_xmlcancduv, NEW.gua_xmlcancduv) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_xmlcancduv', OLD.gua_xmlcancduv::text, NEW.gua_xmlcancduv::text, 'A');
        END IF;
        IF Equal(OLD.gua_xmlduv, NEW.gua_xmlduv) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_xmlduv', OLD.gua_xmlduv::text, NEW.gua_xmlduv::text, 'A');
        END IF;
        IF Equal(OLD.gua_xmltrn, NEW.gua_xmltrn) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('guarda', NEW.gua_id, statement_timestamp(), 'gua_xmltrn', OLD.gua_xmltrn::text, NEW.gua_xmltrn::text, 'A');
        END IF;
    END IF;
    RETURN NULL;
END;
$$;


--
-- Name: tg_log_inutilizacao(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tg_log_inutilizacao() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), '', 'I');
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_operacao)
        VALUES ('inutilizacao', OLD.inu_id, statement_timestamp(), '', 'E');
    ELSIF TG_OP = 'UPDATE' THEN
        IF Equal(OLD.inu_cnpj, NEW.inu_cnpj) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_cnpj', OLD.inu_cnpj::text, NEW.inu_cnpj::text, 'A');
        END IF;
        IF Equal(OLD.inu_contagem, NEW.inu_contagem) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_contagem', OLD.inu_contagem::text, NEW.inu_contagem::text, 'A');
        END IF;
        IF Equal(OLD.inu_cstat, NEW.inu_cstat) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_cstat', OLD.inu_cstat::text, NEW.inu_cstat::text, 'A');
        END IF;
        IF Equal(OLD.inu_datinc, NEW.inu_datinc) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_datinc', OLD.inu_datinc::text, NEW.inu_datinc::text, 'A');
        END IF;
        IF Equal(OLD.inu_datinu, NEW.inu_datinu) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_datinu', OLD.inu_datinu::text, NEW.inu_datinu::text, 'A');
        END IF;
        IF Equal(OLD.inu_explojane, NEW.inu_explojane) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_explojane', OLD.inu_explojane::text, NEW.inu_explojane::text, 'A');
        END IF;
        IF Equal(OLD.inu_export, NEW.inu_export) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_export', OLD.inu_export::text, NEW.inu_export::text, 'A');
        END IF;
        IF Equal(OLD.inu_filven, NEW.inu_filven) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_filven', OLD.inu_filven::text, NEW.inu_filven::text, 'A');
        END IF;
        IF Equal(OLD.inu_gua_id, NEW.inu_gua_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_gua_id', OLD.inu_gua_id::text, NEW.inu_gua_id::text, 'A');
        END IF;
        IF Equal(OLD.inu_id, NEW.inu_id) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_id', OLD.inu_id::text, NEW.inu_id::text, 'A');
        END IF;
        IF Equal(OLD.inu_isowner, NEW.inu_isowner) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_isowner', OLD.inu_isowner::text, NEW.inu_isowner::text, 'A');
        END IF;
        IF Equal(OLD.inu_justif, NEW.inu_justif) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_justif', OLD.inu_justif::text, NEW.inu_justif::text, 'A');
        END IF;
        IF Equal(OLD.inu_modfis, NEW.inu_modfis) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_modfis', OLD.inu_modfis::text, NEW.inu_modfis::text, 'A');
        END IF;
        IF Equal(OLD.inu_motivo, NEW.inu_motivo) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_motivo', OLD.inu_motivo::text, NEW.inu_motivo::text, 'A');
        END IF;
        IF Equal(OLD.inu_numfim, NEW.inu_numfim) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_numfim', OLD.inu_numfim::text, NEW.inu_numfim::text, 'A');
        END IF;
        IF Equal(OLD.inu_numini, NEW.inu_numini) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_numini', OLD.inu_numini::text, NEW.inu_numini::text, 'A');
        END IF;
        IF Equal(OLD.inu_protocolo, NEW.inu_protocolo) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_protocolo', OLD.inu_protocolo::text, NEW.inu_protocolo::text, 'A');
        END IF;
        IF Equal(OLD.inu_seqven, NEW.inu_seqven) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_seqven', OLD.inu_seqven::text, NEW.inu_seqven::text, 'A');
        END IF;
        IF Equal(OLD.inu_serie, NEW.inu_serie) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_serie', OLD.inu_serie::text, NEW.inu_serie::text, 'A');
        END IF;
        IF Equal(OLD.inu_tipamb, NEW.inu_tipamb) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_tipamb', OLD.inu_tipamb::text, NEW.inu_tipamb::text, 'A');
        END IF;
        IF Equal(OLD.inu_xml, NEW.inu_xml) <> 1 THEN
            INSERT INTO logs (log_tabela, log_idtab, log_datope, log_coluna, log_de, log_para, log_operacao)
            VALUES ('inutilizacao', NEW.inu_id, statement_timestamp(), 'inu_xml', OLD.inu_xml::text, NEW.inu_xml::text, 'A');
        END IF;
    END IF;
    RETURN NULL;
END;
$$;


--
-- Name: tgcrt(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tgcrt() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    NEW.crt_atu_em := now();
    RETURN NEW;
END;
$$;


--
-- Name: tgema(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tgema() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF NEW.ema_lock IS DISTINCT FROM OLD.ema_lock THEN
            RAISE EXCEPTION 'PG-20003 Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.';
        END IF;
        NEW.ema_lock := (OLD.ema_lock + 1) % 100000;
    END IF;
    RETURN NEW;
END;
$$;


--
-- Name: tgeve(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tgeve() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF NEW.eve_lock IS DISTINCT FROM OLD.eve_lock THEN
            RAISE EXCEPTION 'PG-20003 Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.';
        END IF;
        NEW.eve_lock := (OLD.eve_lock + 1) % 100000;
    END IF;
    RETURN NEW;
END;
$$;


--
-- Name: tggua(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tggua() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF NEW.gua_lock IS DISTINCT FROM OLD.gua_lock THEN
            RAISE EXCEPTION 'PG-20003 Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.';
        END IF;
        IF NEW.gua_situacao IS DISTINCT FROM OLD.gua_situacao AND OLD.gua_situacao = '1'
           AND NEW.gua_situacao IS DISTINCT FROM 'C' THEN
            RAISE EXCEPTION 'RV-00001 - Guarda autorizada não pode ter alterada, apenas cancelada.';
        END IF;
        NEW.gua_lock := (OLD.gua_lock + 1) % 100000;
    END IF;
    RETURN NEW;
END;
$$;


--
-- Name: tginu(); Type: FUNCTION; Schema: public; Owner: -
--

CREATE FUNCTION public.tginu() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF NEW.inu_lock IS DISTINCT FROM OLD.inu_lock THEN
            RAISE EXCEPTION 'PG-20003 Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.';
        END IF;
        NEW.inu_lock := (OLD.inu_lock + 1) % 100000;
    END IF;
    RETURN NEW;
END;
$$;


--
-- Name: agregatxt(text); Type: AGGREGATE; Schema: public; Owner: -
--

CREATE AGGREGATE public.agregatxt(text) (
    SFUNC = public.text_concat,
    STYPE = text
);


--
-- Name: all_tab_columns; Type: VIEW; Schema: public; Owner: -
--

CREATE VIEW public.all_tab_columns AS
 SELECT n.nspname AS owner,
    c.relname AS table_name,
    a.attname AS column_name,
    t.typname AS data_type,
        CASE
            WHEN (a.atttypid = (1700)::oid) THEN trunc((((a.atttypmod - 4) / 65536))::double precision)
            WHEN (a.atttypmod < 0) THEN (t.typlen)::double precision
            ELSE ((a.atttypmod - 4))::double precision
        END AS data_length,
        CASE
            WHEN (a.atttypid = (1700)::oid) THEN trunc((((a.atttypmod - 4) / 65536))::double precision)
            WHEN (a.atttypmod < 0) THEN (t.typlen)::double precision
            ELSE ((a.atttypmod - 4))::double precision
        END AS data_precision,
        CASE
            WHEN (a.atttypid = (1700)::oid) THEN ((a.atttypmod - 4) % 65536)
            ELSE NULL::integer
        END AS data_scale,
        CASE
            WHEN a.attnotnull THEN 'N'::text
            ELSE 'Y'::text
        END AS nullable,
    a.attnum AS column_id,
    pg_get_expr(d.adbin, d.adrelid) AS data_default
   FROM ((((pg_class c
     JOIN pg_namespace n ON ((n.oid = c.relnamespace)))
     JOIN pg_attribute a ON ((a.attrelid = c.oid)))
     JOIN pg_type t ON ((t.oid = a.atttypid)))
     LEFT JOIN pg_attrdef d ON (((d.adrelid = a.attrelid) AND (d.adnum = a.attnum))))
  WHERE ((c.relkind = ANY (ARRAY['r'::"char", 'v'::"char"])) AND (NOT a.attisdropped) AND ((a.atttypid < (26)::oid) OR (a.atttypid > (29)::oid)) AND has_table_privilege(c.oid, 'SELECT'::text));


--
-- Name: all_tables; Type: VIEW; Schema: public; Owner: -
--

CREATE VIEW public.all_tables AS
 SELECT t.schemaname AS owner,
    t.tablename AS table_name,
    NULL::text AS _name
   FROM pg_tables t;


--
-- Name: sq_bas_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_bas_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


SET default_tablespace = '';

SET default_table_access_method = heap;

--
-- Name: base; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.base (
    bas_id integer DEFAULT nextval('public.sq_bas_id'::regclass) NOT NULL,
    bas_verbas integer NOT NULL,
    bas_vercon integer DEFAULT 0 NOT NULL,
    bas_verbassis integer DEFAULT 0 NOT NULL
);


--
-- Name: sq_cfg_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_cfg_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: configuracao; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.configuracao (
    cfg_id integer DEFAULT nextval('public.sq_cfg_id'::regclass) NOT NULL,
    cfg_config text
);


--
-- Name: sq_conret_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_conret_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: consultaretaguarda; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.consultaretaguarda (
    conret_id integer DEFAULT nextval('public.sq_conret_id'::regclass) NOT NULL,
    conret_origem character(1) NOT NULL,
    conret_codtab integer NOT NULL,
    conret_versao integer DEFAULT 1 NOT NULL,
    conret_titulo character varying(255),
    conret_sqlstr text NOT NULL
);


--
-- Name: controles; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.controles (
    ctl_id integer DEFAULT 1 NOT NULL,
    ctl_ultatustatus timestamp without time zone,
    ctl_ultdatnfse timestamp without time zone
);


--
-- Name: sq_crt_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_crt_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: csrt; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.csrt (
    crt_id integer DEFAULT nextval('public.sq_crt_id'::regclass) NOT NULL,
    crt_uf character(2) NOT NULL,
    crt_idcsrt numeric(2,0),
    crt_csrt character varying(255),
    crt_datacsrt timestamp without time zone NOT NULL,
    crt_atu_em timestamp without time zone DEFAULT now() NOT NULL
);


--
-- Name: dual; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.dual (
    x character(1),
    CONSTRAINT ck_dual_x CHECK ((x = 'X'::bpchar))
);


--
-- Name: sq_ema_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_ema_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: email; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.email (
    ema_id integer DEFAULT nextval('public.sq_ema_id'::regclass) NOT NULL,
    ema_id_replicacao integer NOT NULL,
    ema_cnpj character varying(14) NOT NULL,
    ema_datinc timestamp without time zone DEFAULT now() NOT NULL,
    ema_atu_em timestamp without time zone DEFAULT now() NOT NULL,
    ema_de character varying(50) NOT NULL,
    ema_para character varying(50) NOT NULL,
    ema_assunto character varying(255),
    ema_msg text,
    ema_msgerro text,
    ema_situacao character varying(1) DEFAULT 'P'::character varying NOT NULL,
    ema_gua_id integer,
    ema_export character varying(1) DEFAULT 'F'::character varying NOT NULL,
    ema_isowner character varying(1) DEFAULT 'T'::character varying NOT NULL,
    ema_lock integer DEFAULT 0 NOT NULL,
    CONSTRAINT ck_ema_export CHECK (((ema_export)::text = ANY ((ARRAY['T'::character varying, 'F'::character varying])::text[]))),
    CONSTRAINT ck_ema_isowner CHECK (((ema_isowner)::text = ANY ((ARRAY['T'::character varying, 'F'::character varying])::text[]))),
    CONSTRAINT ck_ema_situacao CHECK (((ema_situacao)::text = ANY ((ARRAY['P'::character varying, 'E'::character varying, 'X'::character varying, 'D'::character varying, 'C'::character varying, 'B'::character varying])::text[])))
);


--
-- Name: sq_emaanx_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_emaanx_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: emailanexo; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.emailanexo (
    emaanx_id integer DEFAULT nextval('public.sq_emaanx_id'::regclass) NOT NULL,
    emaanx_ema_id integer NOT NULL,
    emaanx_nomearquivo character varying(255) NOT NULL,
    emaanx_conteudo text NOT NULL
);


--
-- Name: sq_eve_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_eve_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: evento; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.evento (
    eve_id integer DEFAULT nextval('public.sq_eve_id'::regclass) NOT NULL,
    eve_id_replicacao integer NOT NULL,
    eve_gua_id integer NOT NULL,
    eve_cstat integer DEFAULT 0 NOT NULL,
    eve_texto text NOT NULL,
    eve_xml text,
    eve_datinc timestamp without time zone DEFAULT now() NOT NULL,
    eve_motivo character varying(255),
    eve_msgerr text,
    eve_ok character varying(1) DEFAULT 'F'::character varying NOT NULL,
    eve_contagem integer DEFAULT 1 NOT NULL,
    eve_export character varying(1) DEFAULT 'F'::character varying NOT NULL,
    eve_isowner character varying(1) DEFAULT 'T'::character varying NOT NULL,
    eve_lock integer DEFAULT 0 NOT NULL,
    eve_atu_em timestamp without time zone DEFAULT now() NOT NULL
);


--
-- Name: sq_fisest_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_fisest_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: fiscoestoque; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.fiscoestoque (
    fisest_id integer DEFAULT nextval('public.sq_fisest_id'::regclass) NOT NULL,
    fisest_codfilial character varying(3) NOT NULL,
    fisest_dataestoque timestamp without time zone NOT NULL,
    fisest_conteudo text,
    fisest_datenv timestamp without time zone,
    fisest_recibo character varying(254),
    fisest_msgret text,
    fisest_erro text,
    fisest_datinc timestamp without time zone DEFAULT now() NOT NULL,
    fisest_atu_em timestamp without time zone DEFAULT now() NOT NULL,
    fisest_xmlret text,
    fisest_codprc integer,
    fisest_msgprc text,
    fisest_codope integer,
    fisest_msgope text
);


--
-- Name: sq_fisred_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_fisred_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: fiscoreducaoz; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.fiscoreducaoz (
    fisred_id integer DEFAULT nextval('public.sq_fisred_id'::regclass) NOT NULL,
    fisred_codfilial character varying(3) NOT NULL,
    fisred_numecf character varying(3) NOT NULL,
    fisred_crz integer NOT NULL,
    fisred_cro integer NOT NULL,
    fisred_datareducaoz timestamp without time zone NOT NULL,
    fisred_conteudo text,
    fisred_datenv timestamp without time zone,
    fisred_recibo character varying(254),
    fisred_msgret text,
    fisred_erro text,
    fisred_datinc timestamp without time zone DEFAULT now() NOT NULL,
    fisred_atu_em timestamp without time zone DEFAULT now() NOT NULL,
    fisred_xmlret text,
    fisred_codprc integer,
    fisred_msgprc text,
    fisred_codope integer,
    fisred_msgope text
);


--
-- Name: sq_gir_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_gir_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: girosat; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.girosat (
    gir_id integer DEFAULT nextval('public.sq_gir_id'::regclass) NOT NULL,
    gir_numerosat integer
);


--
-- Name: sq_gua_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_gua_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: guarda; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.guarda (
    gua_id integer DEFAULT nextval('public.sq_gua_id'::regclass) NOT NULL,
    gua_codfil character varying(20) NOT NULL,
    gua_numecf character varying(20) NOT NULL,
    gua_numnot integer,
    gua_xml text,
    gua_datinc timestamp without time zone DEFAULT now() NOT NULL,
    gua_datcont timestamp without time zone,
    gua_datenv timestamp without time zone,
    gua_msg text,
    gua_situacao character(1) NOT NULL,
    gua_modfis character(2) NOT NULL,
    gua_operacao character(1) DEFAULT 'N'::bpchar NOT NULL,
    gua_xmltrn text,
    gua_chavea character varying(44),
    gua_satsessao numeric(6,0),
    gua_codser character varying(20) NOT NULL,
    gua_satserie numeric(9,0),
    gua_xml_canc text,
    gua_protocolo character varying(50),
    gua_satrecibovenda text,
    gua_satrecibocanc text,
    gua_satcfe integer,
    gua_msgjson text,
    gua_export character varying(1) DEFAULT 'F'::character varying NOT NULL,
    gua_propria character varying(1) DEFAULT 'T'::character varying NOT NULL,
    gua_cnpj character varying(14),
    gua_imprimiu character varying(1) DEFAULT 'F'::character varying NOT NULL,
    gua_mensageria integer DEFAULT 0 NOT NULL,
    gua_xml_aux text,
    gua_lock integer DEFAULT 0 NOT NULL,
    gua_atu_em timestamp without time zone DEFAULT now() NOT NULL,
    gua_canhoto character varying(105),
    gua_dataautorizacao timestamp without time zone,
    gua_protocolocanc character varying(50),
    gua_datacanc timestamp without time zone,
    gua_impressaoautomatica character varying(1) DEFAULT 'T'::character varying NOT NULL,
    gua_lote character varying(20),
    gua_nfsenumero character varying(20),
    gua_nfsecodigoverificacao character varying(20),
    gua_nfsexmlconsulta text,
    gua_nfsecodigocancelamento character varying(20),
    gua_nfsexmlcancelamento text,
    gua_impressora character varying(254),
    gua_exptabfis character varying(1) DEFAULT 'F'::character varying NOT NULL,
    gua_emailpara text,
    gua_recibo character varying(15),
    gua_oricodfil character varying(20),
    gua_orinumecf character varying(20),
    gua_oricodser character varying(20),
    gua_orinumnot integer,
    gua_orimodfis character(2),
    gua_orichavea character varying(44),
    gua_chaveduv character varying(44),
    gua_sitduv character(1),
    gua_xmlduv text,
    gua_xmlcancduv text,
    CONSTRAINT ck_gua_export CHECK (((gua_export)::text = ANY ((ARRAY['T'::character varying, 'F'::character varying])::text[]))),
    CONSTRAINT ck_gua_exptabfis CHECK (((gua_exptabfis)::text = ANY ((ARRAY['T'::character varying, 'F'::character varying])::text[]))),
    CONSTRAINT ck_gua_mensageria CHECK ((gua_mensageria = ANY (ARRAY[0, 1]))),
    CONSTRAINT ck_gua_modfis CHECK ((gua_modfis = ANY (ARRAY['55'::bpchar, '59'::bpchar, '65'::bpchar, 'SE'::bpchar]))),
    CONSTRAINT ck_gua_operacao CHECK ((gua_operacao = ANY (ARRAY['O'::bpchar, 'N'::bpchar, 'V'::bpchar, 'C'::bpchar]))),
    CONSTRAINT ck_gua_propria CHECK (((gua_propria)::text = ANY ((ARRAY['T'::character varying, 'F'::character varying])::text[])))
);


--
-- Name: sq_guaret_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_guaret_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: guardaretorno; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.guardaretorno (
    guaret_id integer DEFAULT nextval('public.sq_guaret_id'::regclass) NOT NULL,
    guaret_gua_id integer NOT NULL,
    guaret_cstat integer NOT NULL,
    guaret_xmotivo character varying(255) NOT NULL,
    guaret_datret timestamp without time zone DEFAULT now() NOT NULL,
    guaret_datinc timestamp without time zone DEFAULT now() NOT NULL
);


--
-- Name: sq_inu_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_inu_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: inutilizacao; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.inutilizacao (
    inu_id integer DEFAULT nextval('public.sq_inu_id'::regclass) NOT NULL,
    inu_cnpj character varying(14) NOT NULL,
    inu_serie integer NOT NULL,
    inu_numini integer NOT NULL,
    inu_numfim integer NOT NULL,
    inu_cstat integer DEFAULT 0 NOT NULL,
    inu_justif character varying(255) NOT NULL,
    inu_datinc timestamp without time zone DEFAULT now() NOT NULL,
    inu_atu_em timestamp without time zone DEFAULT now() NOT NULL,
    inu_motivo character varying(255),
    inu_protocolo character varying(20),
    inu_filven character(3),
    inu_seqven character(10),
    inu_gua_id integer,
    inu_contagem integer DEFAULT 1 NOT NULL,
    inu_export character varying(1) DEFAULT 'F'::character varying NOT NULL,
    inu_isowner character varying(1) DEFAULT 'T'::character varying NOT NULL,
    inu_lock integer DEFAULT 0 NOT NULL,
    inu_datinu timestamp without time zone,
    inu_xml text,
    inu_modfis character varying(2) DEFAULT '65'::character varying,
    inu_tipamb numeric(1,0) DEFAULT 1 NOT NULL,
    inu_explojane character varying(1) DEFAULT 'F'::character varying NOT NULL,
    CONSTRAINT ck_inu_explojane CHECK (((inu_explojane)::text = ANY ((ARRAY['T'::character varying, 'F'::character varying])::text[]))),
    CONSTRAINT ck_inu_export CHECK (((inu_export)::text = ANY ((ARRAY['T'::character varying, 'F'::character varying])::text[]))),
    CONSTRAINT ck_inu_isowner CHECK (((inu_isowner)::text = ANY ((ARRAY['T'::character varying, 'F'::character varying])::text[]))),
    CONSTRAINT ck_inu_modfis CHECK (((inu_modfis)::text = ANY ((ARRAY['55'::character varying, '65'::character varying])::text[]))),
    CONSTRAINT ck_inu_tipamb CHECK ((inu_tipamb = ANY (ARRAY[(1)::numeric, (2)::numeric])))
);


--
-- Name: sq_logs_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_logs_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: logs; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.logs (
    log_id integer DEFAULT nextval('public.sq_logs_id'::regclass) NOT NULL,
    log_tabela character varying(255) NOT NULL,
    log_idtab integer NOT NULL,
    log_coluna character varying(255) NOT NULL,
    log_datope timestamp without time zone DEFAULT now() NOT NULL,
    log_operacao character varying(1) NOT NULL,
    log_de text,
    log_para text,
    CONSTRAINT ck_log_operacao CHECK (((log_operacao)::text = ANY ((ARRAY['A'::character varying, 'E'::character varying, 'I'::character varying])::text[])))
);


--
-- Name: sq_numlot_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_numlot_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: numerolote; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.numerolote (
    numlot_id integer DEFAULT nextval('public.sq_numlot_id'::regclass) NOT NULL,
    numlot_modfis character(2) NOT NULL,
    numlot_codfil character varying(20) NOT NULL,
    numlot_codser character varying(20) NOT NULL,
    numlot_ultcod integer DEFAULT 0 NOT NULL
);


--
-- Name: sq_numnot_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_numnot_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: numeronota; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.numeronota (
    numnot_id integer DEFAULT nextval('public.sq_numnot_id'::regclass) NOT NULL,
    numnot_codfil character(3) NOT NULL,
    numnot_codser character varying(3) NOT NULL,
    numnot_ultcod numeric(8,0) NOT NULL,
    numnot_confirmado character varying(1) DEFAULT 'F'::character varying NOT NULL,
    CONSTRAINT ck_numnot_confirmado CHECK (((numnot_confirmado)::text = ANY ((ARRAY['T'::character varying, 'F'::character varying])::text[])))
);


--
-- Name: sq_ses_id; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_ses_id
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: sessao; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.sessao (
    ses_id integer DEFAULT nextval('public.sq_ses_id'::regclass) NOT NULL,
    ses_verlay integer NOT NULL,
    ses_codemp integer NOT NULL,
    ses_useros character varying(30),
    ses_datsol timestamp without time zone,
    ses_nommaq character varying(30),
    ses_verbas integer,
    ses_nomsis character varying(30),
    ses_versis character varying(10),
    ses_assina character varying(256),
    ses_ultace timestamp without time zone
);


--
-- Name: sq_lote_nfce; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.sq_lote_nfce
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: user_tab_columns; Type: VIEW; Schema: public; Owner: -
--

CREATE VIEW public.user_tab_columns AS
 SELECT c.relname AS table_name,
    ( SELECT substr(replace(public.agregatxt(TRIM(BOTH FROM a_1.attname) ORDER BY (array_position((i.indkey)::smallint[], a_1.attnum))), (chr(13) || chr(10)), ';'::text), 1, 254) AS substr
           FROM (pg_index i
             JOIN pg_attribute a_1 ON (((a_1.attrelid = i.indrelid) AND (a_1.attnum = ANY ((i.indkey)::smallint[])))))
          WHERE ((i.indrelid = c.oid) AND i.indisprimary)) AS primarykey,
    a.attname AS column_name,
    t.typname AS data_type,
        CASE
            WHEN (a.atttypid = (1700)::oid) THEN trunc((((a.atttypmod - 4) / 65536))::double precision)
            WHEN (a.atttypmod < 0) THEN (t.typlen)::double precision
            ELSE ((a.atttypmod - 4))::double precision
        END AS data_length,
        CASE
            WHEN (a.atttypid = (1700)::oid) THEN trunc((((a.atttypmod - 4) / 65536))::double precision)
            WHEN (a.atttypmod < 0) THEN (t.typlen)::double precision
            ELSE ((a.atttypmod - 4))::double precision
        END AS data_precision,
        CASE
            WHEN (a.atttypid = (1700)::oid) THEN ((a.atttypmod - 4) % 65536)
            ELSE NULL::integer
        END AS data_scale,
    a.attnum AS column_id,
    pg_get_expr(d.adbin, d.adrelid) AS data_default
   FROM ((((pg_class c
     JOIN pg_namespace n ON ((n.oid = c.relnamespace)))
     JOIN pg_attribute a ON ((a.attrelid = c.oid)))
     JOIN pg_type t ON ((t.oid = a.atttypid)))
     LEFT JOIN pg_attrdef d ON (((d.adrelid = a.attrelid) AND (d.adnum = a.attnum))))
  WHERE ((c.relkind = ANY (ARRAY['r'::"char", 'v'::"char"])) AND (NOT a.attisdropped) AND ((a.atttypid < (26)::oid) OR (a.atttypid > (29)::oid)) AND has_table_privilege(c.oid, 'SELECT'::text) AND (n.nspname = "current_schema"()));


--
-- Name: user_tables; Type: VIEW; Schema: public; Owner: -
--

CREATE VIEW public.user_tables AS
 SELECT c.relname AS table_name,
    NULL::text AS _name,
    ( SELECT substr(replace(public.agregatxt(TRIM(BOTH FROM a.attname) ORDER BY (array_position((i.indkey)::smallint[], a.attnum))), (chr(13) || chr(10)), ';'::text), 1, 254) AS substr
           FROM (pg_index i
             JOIN pg_attribute a ON (((a.attrelid = i.indrelid) AND (a.attnum = ANY ((i.indkey)::smallint[])))))
          WHERE ((i.indrelid = c.oid) AND i.indisprimary)) AS primarykey
   FROM ((pg_tables tb
     JOIN pg_namespace n ON ((n.nspname = tb.schemaname)))
     JOIN pg_class c ON (((c.relnamespace = n.oid) AND (c.relname = tb.tablename))))
  WHERE ((tb.schemaname = "current_schema"()) OR (tb.tableowner = "current_schema"()));


--
-- Name: base base_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.base
    ADD CONSTRAINT base_pkey PRIMARY KEY (bas_id);


--
-- Name: configuracao configuracao_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.configuracao
    ADD CONSTRAINT configuracao_pkey PRIMARY KEY (cfg_id);


--
-- Name: consultaretaguarda consultaretaguarda_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.consultaretaguarda
    ADD CONSTRAINT consultaretaguarda_pkey PRIMARY KEY (conret_id);


--
-- Name: controles controles_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.controles
    ADD CONSTRAINT controles_pkey PRIMARY KEY (ctl_id);


--
-- Name: csrt csrt_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.csrt
    ADD CONSTRAINT csrt_pkey PRIMARY KEY (crt_id);


--
-- Name: email email_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.email
    ADD CONSTRAINT email_pkey PRIMARY KEY (ema_id);


--
-- Name: emailanexo emailanexo_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.emailanexo
    ADD CONSTRAINT emailanexo_pkey PRIMARY KEY (emaanx_id);


--
-- Name: evento evento_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.evento
    ADD CONSTRAINT evento_pkey PRIMARY KEY (eve_id);


--
-- Name: fiscoestoque fisest_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.fiscoestoque
    ADD CONSTRAINT fisest_pkey PRIMARY KEY (fisest_id);


--
-- Name: fiscoreducaoz fisred_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.fiscoreducaoz
    ADD CONSTRAINT fisred_pkey PRIMARY KEY (fisred_id);


--
-- Name: girosat girosat_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.girosat
    ADD CONSTRAINT girosat_pkey PRIMARY KEY (gir_id);


--
-- Name: guarda guarda_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.guarda
    ADD CONSTRAINT guarda_pkey PRIMARY KEY (gua_id);


--
-- Name: guardaretorno guardaretorno_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.guardaretorno
    ADD CONSTRAINT guardaretorno_pkey PRIMARY KEY (guaret_id);


--
-- Name: inutilizacao inutilizacao_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.inutilizacao
    ADD CONSTRAINT inutilizacao_pkey PRIMARY KEY (inu_id);


--
-- Name: logs logs_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.logs
    ADD CONSTRAINT logs_pkey PRIMARY KEY (log_id);


--
-- Name: numerolote numerolote_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.numerolote
    ADD CONSTRAINT numerolote_pkey PRIMARY KEY (numlot_id);


--
-- Name: numeronota numeronota_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.numeronota
    ADD CONSTRAINT numeronota_pkey PRIMARY KEY (numnot_id);


--
-- Name: sessao sessao_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.sessao
    ADD CONSTRAINT sessao_pkey PRIMARY KEY (ses_id);


--
-- Name: ak_dual_x; Type: INDEX; Schema: public; Owner: -
--

CREATE UNIQUE INDEX ak_dual_x ON public.dual USING btree (x);


--
-- Name: ifk_ema_gua; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ifk_ema_gua ON public.email USING btree (ema_gua_id);


--
-- Name: ifk_emaanx_ema; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ifk_emaanx_ema ON public.emailanexo USING btree (emaanx_ema_id);


--
-- Name: ifk_eve_gua; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ifk_eve_gua ON public.evento USING btree (eve_gua_id);


--
-- Name: ifk_inu_gua; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ifk_inu_gua ON public.inutilizacao USING btree (inu_gua_id);


--
-- Name: ilc_crt_uf; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_crt_uf ON public.csrt USING btree (crt_uf);


--
-- Name: ilc_ema_datinc; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_ema_datinc ON public.email USING btree (ema_datinc);


--
-- Name: ilc_eve_cstat_motivo; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_eve_cstat_motivo ON public.evento USING btree (eve_cstat, eve_motivo);


--
-- Name: ilc_fisest_codfilial; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_fisest_codfilial ON public.fiscoestoque USING btree (fisest_codfilial);


--
-- Name: ilc_fisest_codope; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_fisest_codope ON public.fiscoestoque USING btree (fisest_codope);


--
-- Name: ilc_fisest_codprc; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_fisest_codprc ON public.fiscoestoque USING btree (fisest_codprc);


--
-- Name: ilc_fisest_datenv; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_fisest_datenv ON public.fiscoestoque USING btree (fisest_datenv);


--
-- Name: ilc_fisred_codfilial; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_fisred_codfilial ON public.fiscoreducaoz USING btree (fisred_codfilial);


--
-- Name: ilc_fisred_codope; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_fisred_codope ON public.fiscoreducaoz USING btree (fisred_codope);


--
-- Name: ilc_fisred_codprc; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_fisred_codprc ON public.fiscoreducaoz USING btree (fisred_codprc);


--
-- Name: ilc_fisred_datenv; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_fisred_datenv ON public.fiscoreducaoz USING btree (fisred_datenv);


--
-- Name: ilc_fisred_numecf; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_fisred_numecf ON public.fiscoreducaoz USING btree (fisred_numecf);


--
-- Name: ilc_gua_chavea; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_chavea ON public.guarda USING btree (gua_chavea);


--
-- Name: ilc_gua_codser; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_codser ON public.guarda USING btree (gua_codser);


--
-- Name: ilc_gua_datcont; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_datcont ON public.guarda USING btree (gua_datcont);


--
-- Name: ilc_gua_datenv; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_datenv ON public.guarda USING btree (gua_datenv);


--
-- Name: ilc_gua_datinc; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_datinc ON public.guarda USING btree (gua_datinc);


--
-- Name: ilc_gua_export; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_export ON public.guarda USING btree (gua_export);


--
-- Name: ilc_gua_exptabfis; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_exptabfis ON public.guarda USING btree (gua_exptabfis);


--
-- Name: ilc_gua_imprimiu; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_imprimiu ON public.guarda USING btree (gua_cnpj, gua_modfis, gua_imprimiu);


--
-- Name: ilc_gua_modfis; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_modfis ON public.guarda USING btree (gua_modfis);


--
-- Name: ilc_gua_nota_nf; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_nota_nf ON public.guarda USING btree (gua_codfil, gua_numecf, gua_codser, gua_numnot);


--
-- Name: ilc_gua_numecf; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_numecf ON public.guarda USING btree (gua_numecf);


--
-- Name: ilc_gua_numnot; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_numnot ON public.guarda USING btree (gua_numnot);


--
-- Name: ilc_gua_operacao; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_operacao ON public.guarda USING btree (gua_operacao);


--
-- Name: ilc_gua_propria; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_propria ON public.guarda USING btree (gua_propria);


--
-- Name: ilc_gua_protocolo; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_protocolo ON public.guarda USING btree (gua_protocolo);


--
-- Name: ilc_gua_satcfe; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_satcfe ON public.guarda USING btree (gua_satcfe);


--
-- Name: ilc_gua_satserie; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_satserie ON public.guarda USING btree (gua_satserie);


--
-- Name: ilc_gua_satsessao; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_satsessao ON public.guarda USING btree (gua_satsessao);


--
-- Name: ilc_gua_sitduv; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_sitduv ON public.guarda USING btree (gua_sitduv) WHERE (gua_sitduv = 'P'::bpchar);


--
-- Name: ilc_gua_situacao; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_gua_situacao ON public.guarda USING btree (gua_situacao, gua_modfis);


--
-- Name: ilc_inu_atu_em; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_atu_em ON public.inutilizacao USING btree (inu_atu_em);


--
-- Name: ilc_inu_contagem; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_contagem ON public.inutilizacao USING btree (inu_contagem);


--
-- Name: ilc_inu_cstat_motivo; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_cstat_motivo ON public.inutilizacao USING btree (inu_cstat, inu_motivo);


--
-- Name: ilc_inu_datinc; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_datinc ON public.inutilizacao USING btree (inu_datinc);


--
-- Name: ilc_inu_explojane; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_explojane ON public.inutilizacao USING btree (inu_explojane);


--
-- Name: ilc_inu_export; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_export ON public.inutilizacao USING btree (inu_export);


--
-- Name: ilc_inu_filven; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_filven ON public.inutilizacao USING btree (inu_filven);


--
-- Name: ilc_inu_isowner; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_isowner ON public.inutilizacao USING btree (inu_isowner);


--
-- Name: ilc_inu_numfim; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_numfim ON public.inutilizacao USING btree (inu_numfim);


--
-- Name: ilc_inu_numini; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_numini ON public.inutilizacao USING btree (inu_numini);


--
-- Name: ilc_inu_protocolo; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_protocolo ON public.inutilizacao USING btree (inu_protocolo);


--
-- Name: ilc_inu_seqven; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_seqven ON public.inutilizacao USING btree (inu_seqven);


--
-- Name: ilc_inu_serie; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_inu_serie ON public.inutilizacao USING btree (inu_serie);


--
-- Name: ilc_log_coluna; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_log_coluna ON public.logs USING btree (log_coluna);


--
-- Name: ilc_log_datope; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_log_datope ON public.logs USING btree (log_datope);


--
-- Name: ilc_log_tabela; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX ilc_log_tabela ON public.logs USING btree (log_tabela);


--
-- Name: iuq_conretchave; Type: INDEX; Schema: public; Owner: -
--

CREATE UNIQUE INDEX iuq_conretchave ON public.consultaretaguarda USING btree (conret_origem, conret_codtab, conret_versao);


--
-- Name: iuq_ema_cnpj; Type: INDEX; Schema: public; Owner: -
--

CREATE UNIQUE INDEX iuq_ema_cnpj ON public.email USING btree (ema_id_replicacao, ema_cnpj);


--
-- Name: iuq_fisest_dataestoque; Type: INDEX; Schema: public; Owner: -
--

CREATE UNIQUE INDEX iuq_fisest_dataestoque ON public.fiscoestoque USING btree (fisest_codfilial, fisest_dataestoque);


--
-- Name: iuq_fisred_rz; Type: INDEX; Schema: public; Owner: -
--

CREATE UNIQUE INDEX iuq_fisred_rz ON public.fiscoreducaoz USING btree (fisred_codfilial, fisred_numecf, fisred_crz, fisred_cro);


--
-- Name: iuq_gua_nota_nf; Type: INDEX; Schema: public; Owner: -
--

CREATE UNIQUE INDEX iuq_gua_nota_nf ON public.guarda USING btree (gua_cnpj, gua_numecf, gua_codser, gua_numnot);


--
-- Name: iuq_inutchave; Type: INDEX; Schema: public; Owner: -
--

CREATE UNIQUE INDEX iuq_inutchave ON public.inutilizacao USING btree (inu_cnpj, inu_serie, inu_numini, inu_numfim, inu_cstat);


--
-- Name: iuq_numlot; Type: INDEX; Schema: public; Owner: -
--

CREATE UNIQUE INDEX iuq_numlot ON public.numerolote USING btree (numlot_modfis, numlot_codfil, numlot_codser);


--
-- Name: iuq_numnot_filser; Type: INDEX; Schema: public; Owner: -
--

CREATE UNIQUE INDEX iuq_numnot_filser ON public.numeronota USING btree (numnot_codfil, numnot_codser);


--
-- Name: configuracao tg_log_configuracao; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tg_log_configuracao AFTER INSERT OR DELETE OR UPDATE ON public.configuracao FOR EACH ROW EXECUTE FUNCTION public.tg_log_configuracao();


--
-- Name: csrt tg_log_csrt; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tg_log_csrt AFTER INSERT OR DELETE OR UPDATE ON public.csrt FOR EACH ROW EXECUTE FUNCTION public.tg_log_csrt();


--
-- Name: email tg_log_email; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tg_log_email AFTER INSERT OR DELETE OR UPDATE ON public.email FOR EACH ROW EXECUTE FUNCTION public.tg_log_email();


--
-- Name: emailanexo tg_log_emailanexo; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tg_log_emailanexo AFTER INSERT OR DELETE OR UPDATE ON public.emailanexo FOR EACH ROW EXECUTE FUNCTION public.tg_log_emailanexo();


--
-- Name: evento tg_log_evento; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tg_log_evento AFTER INSERT OR DELETE OR UPDATE ON public.evento FOR EACH ROW EXECUTE FUNCTION public.tg_log_evento();


--
-- Name: fiscoestoque tg_log_fiscoestoque; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tg_log_fiscoestoque AFTER INSERT OR DELETE OR UPDATE ON public.fiscoestoque FOR EACH ROW EXECUTE FUNCTION public.tg_log_fiscoestoque();


--
-- Name: fiscoreducaoz tg_log_fiscoreducaoz; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tg_log_fiscoreducaoz AFTER INSERT OR DELETE OR UPDATE ON public.fiscoreducaoz FOR EACH ROW EXECUTE FUNCTION public.tg_log_fiscoreducaoz();


--
-- Name: guarda tg_log_guarda; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tg_log_guarda AFTER INSERT OR DELETE OR UPDATE ON public.guarda FOR EACH ROW EXECUTE FUNCTION public.tg_log_guarda();


--
-- Name: inutilizacao tg_log_inutilizacao; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tg_log_inutilizacao AFTER INSERT OR DELETE OR UPDATE ON public.inutilizacao FOR EACH ROW EXECUTE FUNCTION public.tg_log_inutilizacao();


--
-- Name: csrt tgcrt; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tgcrt BEFORE INSERT OR DELETE OR UPDATE ON public.csrt FOR EACH ROW EXECUTE FUNCTION public.tgcrt();


--
-- Name: email tgema; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tgema BEFORE INSERT OR UPDATE ON public.email FOR EACH ROW EXECUTE FUNCTION public.tgema();


--
-- Name: evento tgeve; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tgeve BEFORE INSERT OR UPDATE ON public.evento FOR EACH ROW EXECUTE FUNCTION public.tgeve();


--
-- Name: guarda tggua; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tggua BEFORE INSERT OR UPDATE ON public.guarda FOR EACH ROW EXECUTE FUNCTION public.tggua();


--
-- Name: inutilizacao tginu; Type: TRIGGER; Schema: public; Owner: -
--

CREATE TRIGGER tginu BEFORE INSERT OR UPDATE ON public.inutilizacao FOR EACH ROW EXECUTE FUNCTION public.tginu();


--
-- Name: email fk_ema_gua; Type: FK CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.email
    ADD CONSTRAINT fk_ema_gua FOREIGN KEY (ema_gua_id) REFERENCES public.guarda(gua_id);


--
-- Name: emailanexo fk_emaanx_ema; Type: FK CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.emailanexo
    ADD CONSTRAINT fk_emaanx_ema FOREIGN KEY (emaanx_ema_id) REFERENCES public.email(ema_id);


--
-- Name: evento fk_eve_gua; Type: FK CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.evento
    ADD CONSTRAINT fk_eve_gua FOREIGN KEY (eve_gua_id) REFERENCES public.guarda(gua_id);


--
-- Name: guardaretorno fk_guaret_gua; Type: FK CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.guardaretorno
    ADD CONSTRAINT fk_guaret_gua FOREIGN KEY (guaret_gua_id) REFERENCES public.guarda(gua_id);


--
-- Name: inutilizacao fk_inu_gua; Type: FK CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.inutilizacao
    ADD CONSTRAINT fk_inu_gua FOREIGN KEY (inu_gua_id) REFERENCES public.guarda(gua_id);


--
-- PostgreSQL database dump complete
--


