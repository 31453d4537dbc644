// "Slideshow": the photos of the filtered collection one at a time, playing
// at once and wrapping at both ends. The arrow keys step and Space pauses,
// except while the user types in a field or presses a button.
import { useEffect, useState } from "react";
import { Dialog } from "../../kit/Dialog";
import { cropEditsOf } from "../../persons/portraitThumbnails";
import { DEFAULT_SLIDE_SECONDS, slideSeconds, wrapSlide, type LibraryItem } from "./mediaCollection";
import { MediaPreview } from "./MediaPreview";

export interface SlideshowDialogProps {
  slides: readonly LibraryItem[];
  startId: number | null;
  nameOf: (item: LibraryItem) => string;
  onClose: () => void;
}

function typingIn(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
}

export function SlideshowDialog({ slides, startId, nameOf, onClose }: SlideshowDialogProps) {
  const [index, setIndex] = useState(() => Math.max(0, slides.findIndex((slide) => slide.id === startId)));
  const [playing, setPlaying] = useState(true);
  const [secondsText, setSecondsText] = useState(String(DEFAULT_SLIDE_SECONDS));
  const seconds = slideSeconds(secondsText);
  const count = slides.length;

  useEffect(() => {
    if (!playing || count === 0) return;
    const timer = setTimeout(() => setIndex((at) => wrapSlide(at, 1, count)), seconds * 1000);
    return () => clearTimeout(timer);
  }, [playing, seconds, count, index]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (typingIn(event.target)) return;
      if (event.key === "ArrowRight") setIndex((at) => wrapSlide(at, 1, count));
      else if (event.key === "ArrowLeft") setIndex((at) => wrapSlide(at, -1, count));
      else if (event.key === " " && !(event.target instanceof HTMLButtonElement)) setPlaying((on) => !on);
      else return;
      event.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [count]);

  const slide = slides[Math.min(index, count - 1)];
  return (
    <Dialog title="Slideshow" size="wide" onClose={onClose}>
      {slide === undefined ? (
        <p>No available photos match the collection filters.</p>
      ) : (
        <div className="media-slideshow">
          <div className="media-slideshow__slide">
            <MediaPreview item={slide} edits={cropEditsOf(slide.edits)} />
          </div>
          <p className="media-slideshow__caption">{`${nameOf(slide)} · ${index + 1} / ${count}`}</p>
          <div className="media-slideshow__controls">
            <button type="button" onClick={() => setIndex((at) => wrapSlide(at, -1, count))}>
              Previous slide
            </button>
            <button type="button" onClick={() => setPlaying((on) => !on)}>
              {playing ? "Pause" : "Play"}
            </button>
            <button type="button" onClick={() => setIndex((at) => wrapSlide(at, 1, count))}>
              Next slide
            </button>
            <label className="field">
              <span className="field-label">Seconds per slide</span>
              <input type="number" min={1} max={60} value={secondsText} onChange={(event) => setSecondsText(event.target.value)} onBlur={() => setSecondsText(String(seconds))} />
            </label>
          </div>
        </div>
      )}
    </Dialog>
  );
}
