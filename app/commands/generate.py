#!/usr/bin/env python3
"""Makes the command layer from the command manifest.

One manifest lists every command the front end can call; this script turns
it into the C++ command table with one handler per built command (arguments
decoded in order, injected values, the body's call and the one answer) and
into the front end's typed client. Nothing it writes is edited by hand.

    generate.py --cpp-out DIR               write the table and the handlers
    generate.py --ts-out FILE               write the front end's client
    generate.py --check                     validate; fail when the client is stale

Standard library only, so the build needs nothing but python3.
"""

import argparse
import json
import os
import re
import sys

KINDS = ("inline", "sync", "async")
INJECTED = ("state", "app", "window")
PRESENCES = ("optional", "defaulted")
ANNOUNCERS = ("body", "handler")
NAME_RE = re.compile(r"^[a-z][a-z0-9_]*$")
KEY_RE = re.compile(r"^[A-Za-z][A-Za-z0-9_]*$")
RECORD_RE = re.compile(r"^[A-Z][A-Za-z0-9]*$")
COMMAND_KEYS = {"name", "kind", "area", "args", "inject", "result", "events", "announced_by", "built", "header",
                "reads_only"}
REQUIRED_COMMAND_KEYS = {"name", "kind", "area", "args", "inject", "result", "built"}

# Value kinds of arguments: C++ type and TypeScript type.
SCALARS = {
    "string": ("std::string", "string"),
    "path": ("std::string", "string"),
    "i64": ("std::int64_t", "number"),
    "i32": ("std::int32_t", "number"),
    "u64": ("std::uint64_t", "number"),
    "u32": ("std::uint32_t", "number"),
    "bool": ("bool", "boolean"),
    "[i64]": ("std::vector<std::int64_t>", "number[]"),
    "[string]": ("std::vector<std::string>", "string[]"),
    "map<string,string>": ("std::map<std::string, std::string>", "Record<string, string>"),
    "object": ("std::map<std::string, qvl::json::Value>", "{ [key: string]: JsonValue }"),
    "json": ("qvl::json::Value", "JsonValue"),
    "bytes": ("std::vector<std::uint8_t>", "Uint8Array"),
}

# What a handler that announces a change itself calls after a successful body,
# and the header that declares it.
ANNOUNCEMENTS = {
    "tree-changed": ("emit_tree_changed(app)", "qvl/app/commands/frame.hpp"),
    "windows-changed": ("emit_windows_changed(app)", "qvl/app/shell/windows.hpp"),
}

# Results the client can type from the manifest's informal result text.
TS_RESULTS = {"null": "null", "bool": "boolean", "i64": "number", "u64": "number", "i32": "number",
              "u32": "number", "str": "string", "string": "string"}

HANDLER_SHARDS = 4


class ManifestError(Exception):
    pass


def record_name(arg_type):
    """The record name an argument type names, or None for a value kind."""
    if arg_type in SCALARS:
        return None
    inner = arg_type[1:-1] if arg_type.startswith("[") and arg_type.endswith("]") else arg_type
    return inner


def load(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    try:
        return json.loads(text), text
    except json.JSONDecodeError as e:
        raise ManifestError(f"{path}: not JSON: {e}")


def validate(manifest, roots):
    """Every fault of the manifest, as texts; empty when it is sound.

    roots: {"bodies": folder of the body headers, "includes": include folders
    where the record headers are looked for}.
    """
    faults = []
    if not isinstance(manifest, dict) or not isinstance(manifest.get("commands"), list):
        return ["the manifest is an object with a \"commands\" list"]
    unknown_top = set(manifest) - {"commands", "types"}
    if unknown_top:
        faults.append(f"unknown top-level members: {sorted(unknown_top)}")
    types = manifest.get("types", {})
    if not isinstance(types, dict):
        faults.append("\"types\" is an object of record name to {cpp, header}")
        types = {}
    if list(types) != sorted(types):
        faults.append("the types are sorted by name")
    for name, row in types.items():
        if not RECORD_RE.match(name):
            faults.append(f"type {name}: a record name is CamelCase")
        if not isinstance(row, dict) or set(row) != {"cpp", "header"} or not all(
                isinstance(row[k], str) and row[k] for k in ("cpp", "header")):
            faults.append(f"type {name}: a row is {{\"cpp\": ..., \"header\": ...}}")
            continue
        if not any(os.path.isfile(os.path.join(root, row["header"])) for root in roots["includes"]):
            faults.append(f"type {name}: header {row['header']} does not exist")

    names = []
    for index, command in enumerate(manifest["commands"]):
        where = f"command #{index}"
        if not isinstance(command, dict):
            faults.append(f"{where}: an entry is an object")
            continue
        name = command.get("name")
        if isinstance(name, str):
            where = f"command {name}"
            names.append(name)
        missing = REQUIRED_COMMAND_KEYS - set(command)
        if missing:
            faults.append(f"{where}: missing {sorted(missing)}")
            continue
        unknown = set(command) - COMMAND_KEYS
        if unknown:
            faults.append(f"{where}: unknown members {sorted(unknown)}")
        if not isinstance(name, str) or not NAME_RE.match(name) or not 4 <= len(name) <= 27:
            faults.append(f"{where}: a name is snake_case ASCII of 4 to 27 bytes")
        if command["kind"] not in KINDS:
            faults.append(f"{where}: kind is one of {KINDS}")
        if not isinstance(command["area"], str) or not NAME_RE.match(command["area"]):
            faults.append(f"{where}: area is a snake_case folder name")
        if not isinstance(command["result"], str):
            faults.append(f"{where}: result is a text")
        if not isinstance(command["built"], bool):
            faults.append(f"{where}: built is true or false")
        if "reads_only" in command and (command["reads_only"] is not True or command["kind"] == "async"
                                        or command.get("events")):
            faults.append(f"{where}: reads_only is true, on a sync or inline command that announces nothing")
        faults.extend(validate_args(where, command, types))
        faults.extend(validate_inject(where, command))
        faults.extend(validate_events(where, command))
        faults.extend(validate_header(where, command, roots))

    if len(set(names)) != len(names):
        seen = set()
        faults.append(f"names given twice: {sorted({n for n in names if n in seen or seen.add(n)})}")
    if names != sorted(names):
        faults.append("the commands are sorted by name")
    return faults


def validate_args(where, command, types):
    faults = []
    args = command["args"]
    if not isinstance(args, list):
        return [f"{where}: args is a list"]
    keys = []
    for arg in args:
        if not isinstance(arg, dict) or not {"key", "type"} <= set(arg) or set(arg) - {"key", "type", "presence"}:
            faults.append(f"{where}: an argument is {{key, type[, presence]}}")
            continue
        key, arg_type = arg["key"], arg["type"]
        if not isinstance(key, str) or not KEY_RE.match(key):
            faults.append(f"{where}: argument key {key!r} is a camelCase name")
        keys.append(key)
        if "presence" in arg and arg["presence"] not in PRESENCES:
            faults.append(f"{where}: argument {key}: presence is one of {PRESENCES}")
        if not isinstance(arg_type, str):
            faults.append(f"{where}: argument {key}: type is a text")
            continue
        if arg_type == "bytes" and "presence" in arg:
            faults.append(f"{where}: argument {key}: a byte argument is required")
        record = record_name(arg_type)
        if record is not None:
            if not RECORD_RE.match(record):
                faults.append(f"{where}: argument {key}: unknown type {arg_type}")
            elif command.get("built") is True and record not in types:
                faults.append(f"{where}: argument {key}: record {record} has no row in \"types\"")
    if len(set(keys)) != len(keys):
        faults.append(f"{where}: an argument key is given twice")
    if sum(1 for a in args if isinstance(a, dict) and a.get("type") == "bytes") > 1:
        faults.append(f"{where}: at most one byte argument")
    return faults


def validate_inject(where, command):
    inject = command["inject"]
    if not isinstance(inject, list) or any(v not in INJECTED for v in inject) or len(set(inject)) != len(inject):
        return [f"{where}: inject lists each of {INJECTED} at most once"]
    return []


def validate_events(where, command):
    faults = []
    events = command.get("events", [])
    if not isinstance(events, list) or not all(isinstance(e, str) and e for e in events):
        return [f"{where}: events is a list of event names"]
    announcer = command.get("announced_by")
    if events and announcer not in ANNOUNCERS:
        faults.append(f"{where}: a command with events says who announces them ({ANNOUNCERS})")
    if not events and announcer is not None:
        faults.append(f"{where}: announced_by without events")
    if announcer == "handler":
        for event in events:
            if event not in ANNOUNCEMENTS:
                faults.append(f"{where}: a handler cannot announce {event}")
    return faults


def validate_header(where, command, roots):
    header = command.get("header")
    if header is None:
        return [f"{where}: a built command names the header of its body"] if command.get("built") is True else []
    if not isinstance(header, str) or not re.match(r"^[a-z0-9_]+/[a-z0-9_]+_commands\.hpp$", header):
        return [f"{where}: header is \"<area>/<topic>_commands.hpp\""]
    if header.split("/")[0] != command.get("area"):
        return [f"{where}: header {header} is not in the command's area"]
    if not os.path.isfile(os.path.join(roots["bodies"], header)):
        return [f"{where}: header {header} does not exist"]
    return []


# ---------------------------------------------------------------- C++ output


def cpp_type(arg, types):
    arg_type = arg["type"]
    if arg_type in SCALARS:
        base = SCALARS[arg_type][0]
    else:
        record = record_name(arg_type)
        base = types[record]["cpp"]
        if arg_type.startswith("["):
            base = f"std::vector<{base}>"
    return base


def variable(arg):
    return "a_" + re.sub(r"(?<!^)(?=[A-Z])", "_", arg["key"]).lower()


def handler_body(command, types):
    name = command["name"]
    args = command["args"]
    lines = [f"void invoke_{name}(::qvl::app::commands::CommandCall& call,",
             "    [[maybe_unused]] const ::qvl::app::commands::AppHandle& app) {"]
    # Every call's body is read, so a malformed one is refused even by a
    # command that takes no arguments.
    byte_key = next((f'"{a["key"]}"' for a in args if a["type"] == "bytes"), "std::nullopt")
    lines.append(f"  auto arguments = handler::Arguments::read(call.arguments, {byte_key});")
    lines.append("  if (!arguments) return handler::reject(call, std::move(arguments.error()));")
    for arg in args:
        var = variable(arg)
        if arg["type"] == "bytes":
            read = f'handler::byte_body("{name}", "{arg["key"]}", *arguments)'
        elif arg["type"] == "path":
            presence = arg.get("presence", "required")
            read = f'handler::{presence}_path("{name}", "{arg["key"]}", *arguments)'
        else:
            presence = arg.get("presence", "required")
            read = f'handler::{presence}<{cpp_type(arg, types)}>("{name}", "{arg["key"]}", *arguments)'
        lines.append(f"  auto {var} = {read};")
        lines.append(f"  if (!{var}) return handler::reject(call, *arguments, std::move({var}.error()));")
    params = [f"std::move(*{variable(a)})" for a in args]
    for value in command["inject"]:
        params.append({"state": "app.state", "app": "app", "window": "window"}[value])
    if "window" in command["inject"]:
        lines.append("  const ::qvl::app::commands::CallingWindow window{call.window};")
    call_body = f"{name}({', '.join(params)})"
    if command.get("announced_by") == "handler":
        announce = "; ".join(ANNOUNCEMENTS[e][0] for e in command["events"])
        lines.append(f"  handler::run(call, *arguments, [&] {{ return {call_body}; }}, [&] {{ {announce}; }});")
    else:
        lines.append(f"  handler::run(call, *arguments, [&] {{ return {call_body}; }});")
    lines.append("}")
    return "\n".join(lines)


GENERATED_NOTE = "// Made by app/commands/generate.py from {manifest}; do not edit.\n"


def cpp_files(manifest, manifest_name, namespace, body_prefix):
    """The generated C++ files: name to text."""
    types = manifest.get("types", {})
    commands = manifest["commands"]
    built = [c for c in commands if c["built"]]
    note = GENERATED_NOTE.format(manifest=manifest_name)
    files = {}

    declarations = "\n".join(
        f"void invoke_{c['name']}(::qvl::app::commands::CommandCall& call, const ::qvl::app::commands::AppHandle& app);"
        for c in built)
    files["command_handlers.hpp"] = (
        f"{note}// The handlers of the built commands.\n#pragma once\n\n"
        f'#include "qvl/app/commands/command_call.hpp"\n#include "qvl/app/commands/frame.hpp"\n\n'
        f"namespace {namespace} {{\n\n{declarations}\n\n}}  // namespace {namespace}\n")

    kinds = {"inline": "Inline", "sync": "Sync", "async": "Async"}
    rows = []
    for c in commands:
        handler = f"&invoke_{c['name']}" if c["built"] else "nullptr"
        reads_only = "true" if c.get("reads_only") else "false"
        rows.append(f'    {{"{c["name"]}", ::qvl::app::commands::CommandKind::{kinds[c["kind"]]}, {handler}, {reads_only}}},')
    files["command_table.cpp"] = (
        f"{note}// The command table: every command by name, sorted, with its handler.\n"
        f'#include "command_handlers.hpp"\n#include "qvl/app/commands/command_table.hpp"\n\n'
        f"namespace {namespace} {{\n\n"
        f"namespace {{\nconstexpr ::qvl::app::commands::CommandEntry entries[] = {{\n" + "\n".join(rows) +
        "\n};\n}  // namespace\n\n"
        f"std::span<const ::qvl::app::commands::CommandEntry> command_table() {{ return entries; }}\n\n"
        f"}}  // namespace {namespace}\n")

    # Tables of other namespaces (tests, benchmarks) name the frame's helpers
    # as the program's own handlers do.
    alias = "" if namespace == "qvl::app::commands" else "namespace handler = ::qvl::app::commands::handler;\n\n"
    shard_size = max(1, -(-len(built) // HANDLER_SHARDS))
    for shard in range(HANDLER_SHARDS):
        part = built[shard * shard_size:(shard + 1) * shard_size]
        headers = {"command_handlers.hpp", "qvl/app/commands/handler_frame.hpp"}
        for c in part:
            headers.add(body_prefix + c["header"])
            for arg in c["args"]:
                record = record_name(arg["type"])
                if record is not None:
                    headers.add(types[record]["header"])
            if c.get("announced_by") == "handler":
                headers.update(ANNOUNCEMENTS[e][1] for e in c["events"])
        includes = "\n".join(f'#include "{h}"' for h in sorted(headers))
        handlers = "\n\n".join(handler_body(c, types) for c in part)
        files[f"command_handlers_{shard}.cpp"] = (
            f"{note}// Handlers of the built commands, part {shard + 1} of {HANDLER_SHARDS}.\n{includes}\n\n"
            f"namespace {namespace} {{\n\n{alias}{handlers}\n\n}}  // namespace {namespace}\n")
    return files


# ---------------------------------------------------------- TypeScript output


def ts_function_name(name):
    head, *rest = name.split("_")
    return head + "".join(part.capitalize() for part in rest)


def ts_type(arg_type):
    if arg_type in SCALARS:
        return SCALARS[arg_type][1]
    record = record_name(arg_type)
    return f"{record}[]" if arg_type.startswith("[") else record


def ts_client(manifest, manifest_name):
    commands = manifest["commands"]
    records = sorted({record_name(a["type"]) for c in commands for a in c["args"]} - {None})
    out = [
        f"// Made by app/commands/generate.py from {manifest_name}; do not edit.",
        "// One typed function per command of the back end; each calls the bridge.",
        "",
        'import { invoke } from "./bridge";',
        "",
        "/** Any JSON value. */",
        "export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };",
        "",
        "// Record arguments, in the JSON forms the back end reads; typed precisely once the screens define them.",
    ]
    out += [f"export type {r} = JsonValue;" for r in records]
    for c in commands:
        out.append("")
        fields = []
        for a in c["args"]:
            optional = "presence" in a
            t = ts_type(a["type"])
            fields.append(f"{a['key']}{'?' if optional else ''}: {t}{' | null' if optional else ''}")
        result = TS_RESULTS.get(c["result"], "unknown")
        if c["result"] == "RawBytes" or c["result"].startswith("raw bytes"):
            result = "Uint8Array"
        doc = f"/** `{c['name']}` ({c['kind']}): {c['result']}. */"
        out.append(doc)
        if fields:
            out.append(f"export function {ts_function_name(c['name'])}(args: {{ {'; '.join(fields)} }}): Promise<{result}> {{")
            out.append(f'  return invoke("{c["name"]}", args) as Promise<{result}>;')
        else:
            out.append(f"export function {ts_function_name(c['name'])}(): Promise<{result}> {{")
            out.append(f'  return invoke("{c["name"]}", {{}}) as Promise<{result}>;')
        out.append("}")
    return "\n".join(out) + "\n"


# ----------------------------------------------------------------- the entry


def write_if_changed(path, text):
    """Writes only a changed file, so an unchanged output rebuilds nothing."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description="Makes the command table, the handlers and the client.")
    parser.add_argument("--manifest", default=os.path.join(here, "manifest.json"))
    parser.add_argument("--cpp-out", help="folder for the generated C++ files")
    parser.add_argument("--ts-out", help="the client file to write")
    parser.add_argument("--check", action="store_true", help="validate, and fail when the client file is stale")
    parser.add_argument("--namespace", default="qvl::app::commands")
    parser.add_argument("--bodies", default=os.path.join(root, "app", "include", "qvl", "app", "commands"),
                        help="folder of the body headers")
    parser.add_argument("--body-prefix", default="qvl/app/commands/", help="include path of that folder")
    parser.add_argument("--no-client", action="store_true", help="the manifest has no client (test tables)")
    options = parser.parse_args(argv)

    includes = [os.path.join(root, d, "include") for d in sorted(os.listdir(root))
                if os.path.isdir(os.path.join(root, d, "include"))]
    manifest_name = os.path.relpath(options.manifest, root)
    try:
        manifest, _ = load(options.manifest)
        faults = validate(manifest, {"bodies": options.bodies, "includes": includes})
    except ManifestError as e:
        faults = [str(e)]
    if faults:
        for fault in faults:
            print(f"{manifest_name}: {fault}", file=sys.stderr)
        return 1

    ts_path = options.ts_out or os.path.join(root, "ui", "src", "api", "commands.ts")
    client = None if options.no_client else ts_client(manifest, manifest_name)
    if options.check and client is not None:
        try:
            with open(ts_path, encoding="utf-8") as f:
                current = f.read()
        except FileNotFoundError:
            current = None
        if current != client:
            print(f"{os.path.relpath(ts_path, root)} is stale: run app/commands/generate.py --ts-out {ts_path}",
                  file=sys.stderr)
            return 1
    if options.ts_out and client is not None:
        write_if_changed(options.ts_out, client)
    if options.cpp_out:
        for name, text in cpp_files(manifest, manifest_name, options.namespace, options.body_prefix).items():
            write_if_changed(os.path.join(options.cpp_out, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
