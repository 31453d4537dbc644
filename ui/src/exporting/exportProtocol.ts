// The one way a file the page makes reaches the disk: the user picks a
// destination, the back end says whether it exists, the export command
// writes with an overwrite flag, and a late "Confirm overwrite:" refusal
// (the file appeared after the dialog) is settled by asking the user.
// Content that is costly to make is produced only once a destination exists.

import { invoke } from "../api/bridge";
import { safeFileName } from "./fileNames";

export type ExportKind = "chart" | "png" | "pdf" | "csv";

export type ExportCommand = "chart_export" | "chart_export_png" | "report_export_pdf" | "report_export_csv";

export interface Destination {
  path: string;
  replaceConfirmed: boolean;
}

/** What the protocol needs of the page: the bridge and a yes/no question. */
export interface ExportPorts {
  call: (command: string, args: Record<string, unknown>) => Promise<unknown>;
  confirm: (text: string) => Promise<boolean>;
}

export const defaultPorts: ExportPorts = {
  call: invoke,
  confirm: async (text) => window.confirm(text),
};

export type ExportPayload = { svg: string } | { bytes: Uint8Array } | { csv: string };

const OVERWRITE_REFUSAL = "Confirm overwrite:";

function replaceQuestion(path: string): string {
  return `Replace the existing file “${path}”?`;
}

/** The destination the user picked, or null when the dialog was cancelled. */
async function chooseExportTarget(
  kind: ExportKind,
  defaultName?: string,
  ports: ExportPorts = defaultPorts,
): Promise<Destination | null> {
  const args: Record<string, unknown> = { kind, save: true };
  if (defaultName !== undefined) args.defaultName = defaultName;
  const path = await ports.call("choose_path", args);
  if (typeof path !== "string" || path === "") return null;
  // Unknown existence leaves the decision to the back end's own check.
  const exists = await ports.call("export_path_exists", { path }).catch(() => false);
  return { path, replaceConfirmed: exists === true };
}

/**
 * Writes through an export command; true when written, false when the user
 * declined to replace a file. Other refusals reject with the back end's text.
 */
export async function writeExport(
  command: ExportCommand,
  target: Destination | string,
  payload: ExportPayload,
  ports: ExportPorts = defaultPorts,
): Promise<boolean> {
  const destination = typeof target === "string" ? { path: target, replaceConfirmed: false } : target;
  const write = (overwrite: boolean) => ports.call(command, { path: destination.path, ...payload, overwrite });
  try {
    await write(destination.replaceConfirmed);
  } catch (error) {
    if (!String(error).includes(OVERWRITE_REFUSAL)) throw error;
    if (!(await ports.confirm(replaceQuestion(destination.path)))) return false;
    await write(true);
  }
  return true;
}

/** The whole export; the written path, or null when cancelled or declined. */
export async function exportFile(
  kind: ExportKind,
  defaultName: string | undefined,
  command: ExportCommand,
  produce: () => ExportPayload | Promise<ExportPayload>,
  ports: ExportPorts = defaultPorts,
): Promise<string | null> {
  const destination = await chooseExportTarget(kind, defaultName, ports);
  if (destination === null) return null;
  const written = await writeExport(command, destination, await produce(), ports);
  return written ? destination.path : null;
}

/** Exports ready SVG text, suggesting the name with ".svg". */
export function exportSvgText(svg: string, name: string, ports: ExportPorts = defaultPorts): Promise<string | null> {
  return exportFile("chart", `${safeFileName(name)}.svg`, "chart_export", () => ({ svg }), ports);
}
