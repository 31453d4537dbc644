import { describe, expect, it } from "vitest";
import { createPictureCache, PICTURE_CACHE_LIMIT } from "../../../src/pdf/pictureCache";
import type { ReportBlock } from "../../../src/reports/reportDocument";

const grid = (ids: number[]): { blocks: ReportBlock[] } => ({
  blocks: [{ type: "photoGrid", items: ids.map((id) => ({ picture: { id, guid: `g${id}` } })) }],
});

describe("the report picture cache", () => {
  it("loads each picture once, at most four at a time, and leaves out the ones that fail", async () => {
    let running = 0;
    let most = 0;
    const asked: number[] = [];
    const cache = createPictureCache(async (id) => {
      asked.push(id);
      running += 1;
      most = Math.max(most, running);
      await new Promise((resolve) => setTimeout(resolve, 1));
      running -= 1;
      if (id === 3) throw new Error("unreadable");
      return id === 4 ? null : `data:image/jpeg;base64,${id}`;
    });
    const slot = cache.openPictureSlot("report");
    const pictures = await cache.loadReportPictures([grid([1, 2, 3, 4, 5, 6, 7, 8]), grid([1])], slot);
    expect(most).toBe(4);
    expect([...pictures.keys()].sort()).toEqual([1, 2, 5, 6, 7, 8]);
    await cache.loadReportPictures([grid([1, 2, 3])], slot);
    expect(asked.filter((id) => id === 1)).toHaveLength(1);
    expect(asked.filter((id) => id === 3)).toHaveLength(2); // a failure was not kept
  });

  it("keeps the pictures a slot pins past the limit and drops the oldest unpinned ones", async () => {
    const asked: number[] = [];
    const cache = createPictureCache(async (id) => {
      asked.push(id);
      return `data:${id}`;
    });
    const slot = cache.openPictureSlot("book");
    await cache.loadReportPictures([grid([1, 2])], slot);
    for (let id = 100; id < 100 + PICTURE_CACHE_LIMIT + 10; id += 1) await cache.loadPicture(id, `g${id}`);
    expect(cache.size()).toBe(PICTURE_CACHE_LIMIT);
    asked.length = 0;
    expect(await Promise.all([cache.loadPicture(1, "g1"), cache.loadPicture(2, "g2"), cache.loadPicture(100, "g100")])).toEqual(["data:1", "data:2", "data:100"]);
    expect(asked).toEqual([100]); // only the oldest unpinned one had gone
  });

  it("tells a slot's holder that it was opened again or released, and stops loading when released", async () => {
    const cache = createPictureCache(async (id) => `data:${id}`);
    const first = cache.openPictureSlot("report");
    const second = cache.openPictureSlot("report");
    expect([first.active, second.active]).toEqual([false, true]);
    cache.releasePictureSlot("report");
    expect(second.released).toBe(true);
    expect((await cache.loadReportPictures([grid([1, 2])], second)).size).toBe(0);
  });
});
