// Default file names for exported charts and reports: characters that no
// file system of ours accepts in a name become "_".

/** Replaces < > : " / \ | ? * and the control characters with "_". */
export function safeFileName(text: string): string {
  return text.replace(/[<>:"/\\|?*\u0000-\u001f]/g, "_");
}
