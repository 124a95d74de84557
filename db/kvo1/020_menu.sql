-- Menu entries of the applications, the operators' rights on them and their
-- captions in other languages. An entry's key (menukvo) is also its label;
-- menukvo_sup names the parent entry of the same application (null at the
-- top level) and scv orders the entries under one parent.

CREATE TABLE menukvo (
    menukvo     varchar(50) NOT NULL,
    aplicatie   varchar(50) NOT NULL,
    menukvo_sup varchar(50),
    scv         integer     NOT NULL DEFAULT 0,
    PRIMARY KEY (menukvo, aplicatie),
    FOREIGN KEY (menukvo_sup, aplicatie) REFERENCES menukvo (menukvo, aplicatie) ON UPDATE CASCADE
);
CREATE INDEX menukvo_sup_idx ON menukvo (menukvo_sup);

-- The entries granted to an operator.
CREATE TABLE emitent_menukvo (
    emitent   varchar(100) NOT NULL REFERENCES emitent (emitent) ON UPDATE CASCADE ON DELETE CASCADE,
    aplicatie varchar(50)  NOT NULL,
    menukvo   varchar(50)  NOT NULL,
    PRIMARY KEY (emitent, aplicatie, menukvo),
    FOREIGN KEY (menukvo, aplicatie) REFERENCES menukvo (menukvo, aplicatie) ON UPDATE CASCADE ON DELETE CASCADE
);

-- An entry's caption in a language.
CREATE TABLE menukvo_lang (
    menukvo      varchar(50) NOT NULL,
    aplicatie    varchar(50) NOT NULL,
    lang         varchar(15) NOT NULL,
    menukvo_lang varchar(50) NOT NULL,
    PRIMARY KEY (menukvo, aplicatie, lang),
    FOREIGN KEY (menukvo, aplicatie) REFERENCES menukvo (menukvo, aplicatie) ON UPDATE CASCADE ON DELETE CASCADE
);
