#!/usr/bin/env python3
"""A stand-in ERPNext site for the core's tests (Python 3 standard library only).

It listens on 127.0.0.1 (port 0: the system picks) and prints one line
"PORT <site port> CONTROL <control port>" on standard output once both servers listen.

The site speaks the small part of the Frappe REST API the core uses: token authorisation,
/api/method/... calls (logged user, versions, getdoctype, upload_file, get_payment_entry),
/api/resource/<doctype>[/<name>] lists (filters with =, !=, <, >, like and child tables),
reads, creates (409 DuplicateEntryError on a taken name), updates and {"run_method": "submit"},
and the newer /api/v2/document/<doctype>[/<name>[/method/submit]] routes. Documents live in
memory; a created Sales Invoice gets a grand_total. Every request to the site is logged.

Settings beyond the token and user: versions, doctype_fields (fields a list may ask for),
naming_series_options, grand_total_delta (rupees added to computed totals), submit_docstatus
(what a submit leaves, normally 1), payment_draft_override (members merged into the draft).

The control server (plain HTTP, no authorisation) lets a test shape the site:
  POST /reset                    forget documents, rules, log and settings
  POST /settings  {...}          merge into settings: token, user, versions, doctype_fields
  POST /docs      {doctype, docs, replace}   add (or replace) documents
  GET  /docs?doctype=X           the documents of a DocType
  POST /rules     {rules: [...]} add scenario rules (below)
  GET  /log                      the request log
A rule answers matching site requests before the normal routes:
  {"method": "GET", "path": "/api/resource/Price List", "prefix": false,
   "times": 1 (-1: always), "status": 503, "body": "...", "json": {...},
   "content_type": "...", "headers": {"Retry-After": "2"}, "hang": 0.0, "drop": false,
   "process": false, "late": false}
"drop" closes the connection without an answer; with "process" the site first does the work
(a lost answer); with "late" the site answers as it normally would, once "hang" has passed.
"""
import argparse
import email.parser
import email.policy
import json
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Site:
    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        self.docs = {}  # doctype -> list of documents (dicts with "name")
        self.rules = []
        self.log = []
        self.settings = {
            "token": None,  # "key:secret"; None accepts any token
            "user": "tester@example.com",
            "versions": {"frappe": "15.80.0", "erpnext": "15.60.1"},
            # doctype -> list of allowed field names (others give a validation error)
            "doctype_fields": {},
            "naming_series_options": "SINV-.YY.-\nACC-SINV-.YYYY.-",
        }
        self.counter = 0


SITE = Site()


def frappe_error(status, exc_type, message):
    body = {"exc_type": exc_type, "_server_messages": json.dumps([json.dumps({"message": message})])}
    return status, "application/json", json.dumps(body).encode(), {}


# Child tables as they appear inside a document.
CHILD_TABLES = {"Dynamic Link": "links", "Payment Entry Reference": "references"}


def compare(have, op, value):
    if isinstance(value, (int, float)) and isinstance(have, bool):
        have = int(have)
    if op == "=":
        return have == value
    if op == "!=":
        return have != value
    if op == "<":
        return have is not None and have < value
    if op == ">":
        return have is not None and have > value
    if op == "like":
        pattern = str(value)
        if pattern.endswith("%"):
            return isinstance(have, str) and have.startswith(pattern[:-1])
        return have == pattern
    raise ValueError("operator " + op)


def matches_filter(doc, flt):
    if len(flt) == 4:  # child table: [child doctype, field, op, value]
        child, field, op, value = flt
        rows = doc.get(CHILD_TABLES.get(child, child), [])
        return any(compare(r.get(field), op, value) for r in rows)
    field, op, value = flt
    return compare(doc.get(field, 0 if field == "docstatus" else None), op, value)


def sales_invoice_total(doc):
    """Net total less discount plus each tax row's rate; the setting grand_total_delta (rupees)
    stands in for a site that rounds differently."""
    net = sum(float(i.get("qty", 0)) * float(i.get("rate", 0)) for i in doc.get("items", []))
    net -= float(doc.get("discount_amount", 0) or 0)
    taxes = sum(net * float(t.get("rate", 0)) / 100.0 for t in doc.get("taxes", []))
    return round(net + taxes + float(SITE.settings.get("grand_total_delta", 0)), 2)


class SiteHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def _send(self, status, content_type, body, headers):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _handle(self, method):
        body = self._body()
        parsed = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(parsed.path)
        # Segments are decoded one by one, so a document name holding "/" stays one segment.
        self._segments = [urllib.parse.unquote(seg) for seg in parsed.path.split("/")]
        query = urllib.parse.parse_qsl(parsed.query, keep_blank_values=True)
        entry = {
            "method": method,
            "path": path,
            "raw_path": parsed.path,
            "raw_query": parsed.query,
            "query": query,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
            "client_port": self.client_address[1],
        }
        with SITE.lock:
            SITE.log.append(entry)
            rule = self._take_rule(method, path)
        if rule is not None:
            if rule.get("hang"):
                time.sleep(float(rule["hang"]))
            if rule.get("late"):
                status, ctype, payload, headers = self._route(method, path, dict(query), query, body)
                self._send(status, ctype, payload, headers)
                return
            if rule.get("process"):
                # The site does the work, then the answer is lost on the way back.
                self._route(method, path, dict(query), query, body)
            if rule.get("drop"):
                self.close_connection = True
                try:
                    self.connection.shutdown(2)
                except OSError:
                    pass
                return
            if "json" in rule:
                payload, ctype = json.dumps(rule["json"]).encode(), "application/json"
            else:
                payload, ctype = rule.get("body", "").encode(), "text/html; charset=utf-8"
            ctype = rule.get("content_type", ctype)
            self._send(int(rule.get("status", 200)), ctype, payload, rule.get("headers", {}))
            return
        status, ctype, payload, headers = self._route(method, path, dict(query), query, body)
        self._send(status, ctype, payload, headers)

    def _take_rule(self, method, path):
        for rule in SITE.rules:
            if rule.get("method") and rule["method"] != method:
                continue
            want = rule.get("path")
            if want is not None:
                if rule.get("prefix"):
                    if not path.startswith(want):
                        continue
                elif path != want:
                    continue
            times = rule.get("times", 1)
            if times == 0:
                continue
            if times > 0:
                rule["times"] = times - 1
            return rule
        return None

    def _authorised(self):
        token = SITE.settings.get("token")
        if token is None:
            return True
        return self.headers.get("Authorization") == "token " + token

    def _route(self, method, path, q, pairs, body):
        if not path.startswith("/api/"):
            return 404, "text/html", b"<html><body><h1>Not Found</h1></body></html>", {}
        with SITE.lock:
            if not self._authorised():
                return frappe_error(401, "AuthenticationError", "Invalid API key or secret")
            parts = self._segments[2:]
            if len(parts) >= 3 and parts[0] == "v2" and parts[1] == "document":
                return self._document_v2(method, parts[2], parts[3:], body)
            if parts and parts[0] == "method" and len(parts) == 2:
                return self._method(method, parts[1], q, body)
            if parts and parts[0] == "resource" and len(parts) in (2, 3):
                doctype = parts[1]
                name = parts[2] if len(parts) == 3 else None
                return self._resource(method, doctype, name, q, body)
        return frappe_error(404, "DoesNotExistError", "No such route")

    def _json(self, obj, status=200):
        return status, "application/json", json.dumps(obj).encode(), {}

    def _method(self, method, name, q, body):
        s = SITE.settings
        if name == "frappe.auth.get_logged_user":
            return self._json({"message": s["user"]})
        if name == "frappe.utils.change_log.get_versions":
            return self._json({"message": s["versions"]})
        if name == "frappe.desk.form.load.getdoctype":
            doctype = q.get("doctype", "")
            fields = [{"fieldname": "customer"}]
            if doctype == "Sales Invoice":
                fields.append({"fieldname": "naming_series", "options": s["naming_series_options"]})
            return self._json({"docs": [{"name": doctype, "fields": fields}]})
        if name == "erpnext.accounts.doctype.payment_entry.payment_entry.get_payment_entry":
            args = dict(q)
            if body:
                args.update(json.loads(body))
            amount = args.get("party_amount")
            if isinstance(amount, str):
                # Versions whose method has no type hints hand the text straight to abs().
                return frappe_error(500, "TypeError", "bad operand type for abs(): 'str'")
            invoice = next((d for d in SITE.docs.get("Sales Invoice", []) if d.get("name") == args.get("dn")), None)
            if invoice is None:
                return frappe_error(404, "DoesNotExistError", "Sales Invoice {} not found".format(args.get("dn")))
            draft = {
                "__islocal": 1, "__unsaved": 1, "doctype": "Payment Entry", "payment_type": "Receive",
                "party_type": "Customer", "party": invoice.get("customer"), "paid_from": "Debtors - AC",
                "paid_to": args.get("bank_account"), "paid_amount": amount, "received_amount": amount,
                "references": [{"reference_doctype": "Sales Invoice", "reference_name": invoice["name"],
                                "allocated_amount": amount}],
                "deductions": [{"account": "Write Off - AC", "amount": 0.5}],
            }
            draft.update(SITE.settings.get("payment_draft_override", {}))
            return self._json({"message": draft})
        if name == "upload_file" and method == "POST":
            return self._upload(body)
        return frappe_error(404, "DoesNotExistError", "Method {} not found".format(name))

    def _upload(self, body):
        ctype = self.headers.get("Content-Type", "")
        msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
            b"Content-Type: " + ctype.encode() + b"\r\n\r\n" + body)
        fields, file_info = {}, None
        for part in msg.iter_parts():
            pname = part.get_param("name", header="content-disposition")
            if part.get_filename() is not None:
                data = part.get_payload(decode=True) or b""
                file_info = {"file_name": part.get_filename(), "size": len(data),
                             "content_type": part.get_content_type()}
            else:
                fields[pname] = part.get_payload(decode=True).decode()
        if file_info is None:
            return frappe_error(417, "ValidationError", "No file attached")
        SITE.counter += 1
        doc = dict(fields)
        doc.update(file_info)
        doc["name"] = "FILE-{:05d}".format(SITE.counter)
        doc["file_url"] = "/private/files/" + file_info["file_name"]
        SITE.docs.setdefault("File", []).append(doc)
        return self._json({"message": doc})

    def _create(self, doctype, data):
        docs = SITE.docs.setdefault(doctype, [])
        new_name = data.get("name")
        if not new_name:
            SITE.counter += 1
            new_name = "{}-{:05d}".format(doctype.upper().replace(" ", "-"), SITE.counter)
        if any(d.get("name") == new_name for d in docs):
            return None, new_name
        doc = dict(data)
        doc["name"] = new_name
        doc.setdefault("docstatus", 0)
        if doctype == "Sales Invoice":
            doc["grand_total"] = sales_invoice_total(doc)
        docs.append(doc)
        return doc, new_name

    def _submit(self, doctype, name):
        doc = next((d for d in SITE.docs.get(doctype, []) if d.get("name") == name), None)
        if doc is None:
            return frappe_error(404, "DoesNotExistError", "{} {} not found".format(doctype, name))
        doc["docstatus"] = SITE.settings.get("submit_docstatus", 1)
        return self._json({"data": doc})

    def _document_v2(self, method, doctype, rest, body):
        """The newer document API: create with a chosen name, read, and run submit."""
        if method == "POST" and not rest:
            doc, name = self._create(doctype, json.loads(body or b"{}"))
            if doc is None:
                payload = {"errors": [{"type": "DuplicateEntryError",
                                       "message": "{} {} already exists".format(doctype, name)}]}
                return 409, "application/json", json.dumps(payload).encode(), {}
            return self._json({"data": doc})
        if method == "GET" and len(rest) == 1:
            doc = next((d for d in SITE.docs.get(doctype, []) if d.get("name") == rest[0]), None)
            if doc is None:
                payload = {"errors": [{"type": "DoesNotExistError", "message": "{} {} not found".format(doctype, rest[0])}]}
                return 404, "application/json", json.dumps(payload).encode(), {}
            return self._json({"data": doc})
        if method == "POST" and len(rest) == 3 and rest[1] == "method" and rest[2] == "submit":
            return self._submit(doctype, rest[0])
        return frappe_error(404, "DoesNotExistError", "No such route")

    def _resource(self, method, doctype, name, q, body):
        docs = SITE.docs.setdefault(doctype, [])
        if method == "GET" and name is None:
            fields = json.loads(q.get("fields", '["name"]'))
            allowed = SITE.settings["doctype_fields"].get(doctype)
            if allowed is not None:
                for f in fields:
                    if f not in allowed:
                        return frappe_error(417, "DataError", "Field not permitted in query: {}".format(f))
            filters = json.loads(q["filters"]) if "filters" in q else []
            rows = [d for d in docs if all(matches_filter(d, f) for f in filters)]
            if q.get("order_by") == "name asc":
                rows.sort(key=lambda d: str(d.get("name", "")))
            limit = int(q.get("limit_page_length", "20"))
            if limit:
                rows = rows[:limit]
            return self._json({"data": [{f: d.get(f) for f in fields if f in d} for d in rows]})
        found = next((d for d in docs if d.get("name") == name), None)
        if method == "GET":
            if found is None:
                return frappe_error(404, "DoesNotExistError", "{} {} not found".format(doctype, name))
            return self._json({"data": found})
        try:
            data = json.loads(body or b"{}")
        except ValueError:
            return frappe_error(417, "ValidationError", "Body is not JSON")
        if method == "POST" and name is None:
            doc, new_name = self._create(doctype, data)
            if doc is None:
                return frappe_error(409, "DuplicateEntryError", "{} {} already exists".format(doctype, new_name))
            return self._json({"data": doc})
        if method == "POST" and name is not None and data.get("run_method") == "submit":
            return self._submit(doctype, name)
        if method == "PUT" and name is not None:
            if found is None:
                return frappe_error(404, "DoesNotExistError", "{} {} not found".format(doctype, name))
            found.update(data)
            return self._json({"data": found})
        return frappe_error(405, "ValidationError", "Method not allowed")

    def do_GET(self):
        self._handle("GET")

    def do_POST(self):
        self._handle("POST")

    def do_PUT(self):
        self._handle("PUT")

    def do_DELETE(self):
        self._handle("DELETE")


class ControlHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def _reply(self, obj):
        payload = json.dumps(obj).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        q = dict(urllib.parse.parse_qsl(parsed.query))
        with SITE.lock:
            if parsed.path == "/log":
                return self._reply(SITE.log)
            if parsed.path == "/docs":
                return self._reply(SITE.docs.get(q.get("doctype", ""), []))
        self._reply({"error": "unknown control route"})

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        data = json.loads(self.rfile.read(length) or b"{}")
        with SITE.lock:
            if self.path == "/reset":
                SITE.reset()
            elif self.path == "/settings":
                SITE.settings.update(data)
            elif self.path == "/docs":
                docs = SITE.docs.setdefault(data["doctype"], [])
                if data.get("replace"):
                    docs.clear()
                docs.extend(data.get("docs", []))
            elif self.path == "/rules":
                SITE.rules.extend(data.get("rules", []))
            elif self.path == "/clear_log":
                SITE.log.clear()
            else:
                return self._reply({"error": "unknown control route"})
        self._reply({"ok": True})


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gave up (time-out tests) leaves a broken pipe behind: not news.
        exc = sys.exc_info()[1]
        if isinstance(exc, (BrokenPipeError, ConnectionResetError, ssl.SSLError)):
            return
        super().handle_error(request, client_address)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert")
    ap.add_argument("--key")
    args = ap.parse_args()
    site = QuietServer(("127.0.0.1", 0), SiteHandler)
    site.daemon_threads = True
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        site.socket = ctx.wrap_socket(site.socket, server_side=True)
    control = QuietServer(("127.0.0.1", 0), ControlHandler)
    control.daemon_threads = True
    threading.Thread(target=control.serve_forever, daemon=True).start()
    threading.Thread(target=site.serve_forever, daemon=True).start()
    print("PORT {} CONTROL {}".format(site.server_address[1], control.server_address[1]), flush=True)
    # Ends when the test closes standard input (or the process is killed).
    sys.stdin.read()


if __name__ == "__main__":
    main()
