// The PDF builder in unit tests: font URLs (what the build serves) are read
// from the files they name, and a finished PDF is read back with poppler's
// pdftotext and pdffonts.
import { execFile } from "node:child_process";
import { mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { vi } from "vitest";

const UI = resolve(__dirname, "../../..");

// The folders of Debian's fonts-noto-core and fonts-noto-cjk, where the
// program finds the fallback faces it serves under /system-fonts/.
const SYSTEM_FONT_FOLDERS = ["/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto"];

async function systemFont(file: string): Promise<string> {
  for (const folder of SYSTEM_FONT_FOLDERS) {
    const path = join(folder, file);
    if (await stat(path).then(() => true, () => false)) return path;
  }
  throw new Error(`no system font ${file}`);
}

/** Serves the font asset URLs and the system fonts from disk for the PDF engine's fetch; the URLs fetched are listed. */
export function serveFontFiles(): { fetched: string[] } {
  const realFetch = globalThis.fetch;
  const served = { fetched: [] as string[] };
  vi.stubGlobal("fetch", async (input: string | URL, init?: RequestInit) => {
    const url = String(input);
    if (url.startsWith("/system-fonts/")) {
      served.fetched.push(url);
      return new Response(await readFile(await systemFont(url.slice("/system-fonts/".length))));
    }
    if (!url.endsWith(".ttf")) return realFetch(input, init);
    served.fetched.push(url);
    const path = url.startsWith("/@fs/") ? url.slice(4) : resolve(UI, `.${url.split("?")[0]}`);
    const bytes = await readFile(path);
    return new Response(bytes);
  });
  return served;
}

/** The text of a PDF as poppler's pdftotext reads it, pages split at form feeds. */
export async function pdfText(bytes: Uint8Array): Promise<string[]> {
  const { stdout } = await run("pdftotext", ["-enc", "UTF-8", "-", "-"], bytes);
  return stdout.split("\f").slice(0, -1);
}

/** The fonts of a PDF as pdffonts lists them: name and whether it is embedded. */
export async function pdfFonts(bytes: Uint8Array): Promise<{ name: string; embedded: boolean }[]> {
  const dir = await mkdtemp(join(tmpdir(), "qvl-pdf-"));
  const file = join(dir, "report.pdf");
  await writeFile(file, bytes);
  const { stdout } = await run("pdffonts", [file]);
  await rm(dir, { recursive: true });
  return stdout
    .split("\n")
    .slice(2)
    .filter((line) => line.trim() !== "")
    .map((line) => {
      const columns = line.trim().split(/\s+/);
      // name type [type…] encoding emb sub uni object id
      return { name: columns[0]!, embedded: columns[columns.length - 5] === "yes" };
    });
}

/** The lines of a PDF's first page as pdftotext lays them out: left edge in points and text. */
export async function pdfFirstPageLines(bytes: Uint8Array): Promise<{ left: number; text: string }[]> {
  const { stdout } = await run("pdftotext", ["-bbox-layout", "-f", "1", "-l", "1", "-", "-"], bytes);
  return [...stdout.matchAll(/<line xMin="([\d.]+)"[^>]*>([\s\S]*?)<\/line>/g)].map((match) => ({
    left: Number(match[1]),
    text: [...match[2]!.matchAll(/<word[^>]*>([^<]*)<\/word>/g)].map((word) => word[1]).join(" "),
  }));
}

function run(command: string, args: string[], input?: Uint8Array): Promise<{ stdout: string }> {
  return new Promise((done, fail) => {
    const child = execFile(command, args, { encoding: "utf8", maxBuffer: 64 << 20 }, (error, stdout) =>
      error ? fail(error) : done({ stdout }),
    );
    if (input) child.stdin?.end(Buffer.from(input));
  });
}
