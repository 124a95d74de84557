-- Document groups: the groups a document belongs to (doc.gr_doc), listed by
-- the document-group filter of the report launcher.
CREATE TABLE IF NOT EXISTS gr_doc (
    gr_doc       varchar(20) PRIMARY KEY,
    den_gr_doc   varchar(100),
    discontinued boolean NOT NULL DEFAULT false
);
