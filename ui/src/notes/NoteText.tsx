// A note shown on the page: plain notes line by line, markup notes as
// paragraphs and lists with bold, italic and underline.

import type { ReactNode } from "react";
import { noteFormatOf, parseNoteBlocks, type InlineContent } from "../records/noteMarkup";

function inline(content: InlineContent): ReactNode[] {
  return content.map((part, index) => {
    if (typeof part === "string") return part;
    const children = inline(part.children);
    if (part.style === "bold") return <strong key={index}>{children}</strong>;
    if (part.style === "italic") return <em key={index}>{children}</em>;
    return <u key={index}>{children}</u>;
  });
}

export function renderNote(text: string, format: string | null | undefined): ReactNode[] {
  if (noteFormatOf(format) === "plain") {
    return text
      .split(/\r?\n/)
      .map((line) => line.trim())
      .filter((line) => line !== "")
      .map((line, index) => <p key={index}>{line}</p>);
  }
  return parseNoteBlocks(text).map((block, index) => {
    if (block.type === "paragraph") return <p key={index}>{inline(block.content)}</p>;
    const items = block.items.map((item, itemIndex) => <li key={itemIndex}>{inline(item)}</li>);
    if (block.type === "bullets") return <ul key={index}>{items}</ul>;
    return (
      <ol key={index} start={block.start !== 1 ? block.start : undefined}>
        {items}
      </ol>
    );
  });
}
