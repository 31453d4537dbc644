// The map of a tree's places: our own offline base map (countries, borders
// and towns from Natural Earth, drawn in the page, so it works without the
// internet), online
// street or satellite tiles only when the user turns them on, and one pin
// per place with coordinates. The selected pin can be dragged, and while
// placing a click on the map sets the position.
import { useEffect, useEffectEvent, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { labelsFor, loadBaseMap, type BaseMap } from "./baseMap";
import { hasCoordinates } from "../geo/coordinates";
import type { PlaceRecord } from "../geo/locationSearch";
import { clampZoom, fitView, project, tilesFor, unproject, worldSize, wrapLongitude, WORLD_VIEW, type MapView } from "./mapView";
import { MAP_STYLES, setOnlineServices, useOnlineServices } from "../geo/onlineServices";
import { failedTilesNotice, offlineTilesNotice, SATELLITE_TILES, STREET_TILES, tileSourceOf } from "./tileSources";
import "./map.css";

export interface PlacesMapProps {
  places: readonly PlaceRecord[];
  selectedId: number | null;
  onSelect: (id: number) => void;
  onLocate?: (latitude: number, longitude: number) => void;
  placing?: boolean;
}

const PIN_SIZE = 22;
const FIT_PADDING = 30;
const SNAP_DELAY_MS = 200;
const LINE_PIXELS = 20;
const DEFAULT_SIZE = { width: 640, height: 360 };

const browserOnline = () => globalThis.navigator?.onLine !== false;

function useElementSize(element: HTMLElement | null) {
  const [size, setSize] = useState(DEFAULT_SIZE);
  useEffect(() => {
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      if (element.clientWidth > 0 && element.clientHeight > 0) setSize({ width: element.clientWidth, height: element.clientHeight });
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return size;
}

function useBrowserOnline() {
  const [online, setOnline] = useState(browserOnline);
  useEffect(() => {
    const update = () => setOnline(browserOnline());
    window.addEventListener("online", update);
    window.addEventListener("offline", update);
    return () => {
      window.removeEventListener("online", update);
      window.removeEventListener("offline", update);
    };
  }, []);
  return online;
}

const LABEL_MARGIN = 0.2;

function useBaseMap() {
  const [map, setMap] = useState<BaseMap | null>(null);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let live = true;
    setFailed(false);
    loadBaseMap().then(
      (loaded) => live && setMap(loaded),
      () => live && setFailed(true),
    );
    return () => {
      live = false;
    };
  }, [attempt]);
  return { map, failed, retry: () => setAttempt((count) => count + 1) };
}

export function PlacesMap({ places, selectedId, onSelect, onLocate, placing = false }: PlacesMapProps) {
  const services = useOnlineServices();
  const online = useBrowserOnline();
  const base = useBaseMap();
  const baseMap = base.map;
  const [element, setElement] = useState<HTMLDivElement | null>(null);
  const { width, height } = useElementSize(element);
  const [view, setView] = useState<MapView>(WORLD_VIEW);
  const [failedTiles, setFailedTiles] = useState(false);
  const [tileGeneration, setTileGeneration] = useState(0);
  const [dragged, setDragged] = useState<{ latitude: number; longitude: number } | null>(null);
  const gesture = useRef<{ kind: "pan" | "pin"; x: number; y: number; moved: boolean; view: MapView } | null>(null);
  const snapTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const source = services.onlineTiles ? tileSourceOf(services.mapStyle) : null;
  const pins = useMemo(() => places.filter(hasCoordinates), [places]);
  const selected = pins.find((place) => place.id === selectedId) ?? null;
  const pinKey = pins.map((place) => `${place.id}:${place.latitude},${place.longitude}`).join(";");

  // The view follows the places, the selection, the placing ability and the
  // tile layer; the size is read, not followed: resizing keeps the user's view.
  const showPlaces = useEffectEvent(() => {
    setDragged(null);
    if (selected) setView({ latitude: selected.latitude!, longitude: selected.longitude!, zoom: source ? 11 : 8 });
    else setView(fitView(pins.map((place) => ({ latitude: place.latitude!, longitude: place.longitude! })), width, height, FIT_PADDING, source ? 11 : 8));
  });
  const canLocate = Boolean(onLocate);
  const sourceId = source?.id;
  useEffect(() => showPlaces(), [pinKey, selectedId, canLocate, placing, sourceId]);

  useEffect(() => () => clearTimeout(snapTimer.current), []);
  useEffect(() => {
    if (online) setFailedTiles(false);
  }, [online]);

  const centre = project(view.latitude, view.longitude, view.zoom);
  const toScreen = (latitude: number, longitude: number) => {
    const point = project(latitude, longitude, view.zoom);
    const size = worldSize(view.zoom);
    // The world repeats sideways: take the copy nearest the centre.
    const dx = point.x - centre.x;
    const shifted = dx - Math.round(dx / size) * size;
    return { x: width / 2 + shifted, y: height / 2 + point.y - centre.y };
  };
  const toPosition = (x: number, y: number) => {
    const position = unproject(centre.x + x - width / 2, centre.y + y - height / 2, view.zoom);
    return { latitude: Math.max(-85, Math.min(85, position.latitude)), longitude: wrapLongitude(position.longitude) };
  };
  const localPoint = (event: { clientX: number; clientY: number }) => {
    const box = element?.getBoundingClientRect();
    return { x: event.clientX - (box?.left ?? 0), y: event.clientY - (box?.top ?? 0) };
  };
  const zoomAround = (from: MapView, zoom: number, x: number, y: number): MapView => {
    const before = unproject(project(from.latitude, from.longitude, from.zoom).x + x - width / 2, project(from.latitude, from.longitude, from.zoom).y + y - height / 2, from.zoom);
    const next = clampZoom(zoom);
    const anchor = project(before.latitude, before.longitude, next);
    const centred = unproject(anchor.x - (x - width / 2), anchor.y - (y - height / 2), next);
    return { latitude: centred.latitude, longitude: wrapLongitude(centred.longitude), zoom: next };
  };
  const panBy = (from: MapView, dx: number, dy: number): MapView => {
    const point = project(from.latitude, from.longitude, from.zoom);
    const moved = unproject(point.x + dx, point.y + dy, from.zoom);
    return { latitude: Math.max(-85, Math.min(85, moved.latitude)), longitude: wrapLongitude(moved.longitude), zoom: from.zoom };
  };

  const onWheel = (event: WheelEvent) => {
    event.preventDefault();
    const unit = event.deltaMode === 1 ? LINE_PIXELS : event.deltaMode === 2 ? height : 1;
    const { x, y } = localPoint(event);
    if (event.ctrlKey || event.metaKey) {
      const change = Math.max(-1, Math.min(1, (-event.deltaY * unit) / 50));
      setView((from) => zoomAround(from, from.zoom + change, x, y));
      clearTimeout(snapTimer.current);
      snapTimer.current = setTimeout(() => setView((from) => zoomAround(from, Math.round(from.zoom), x, y)), SNAP_DELAY_MS);
    } else setView((from) => panBy(from, event.deltaX * unit, event.deltaY * unit));
  };

  // React listens to the wheel passively, so the page would scroll too: the
  // map takes the wheel with its own listener instead.
  const wheel = useRef(onWheel);
  wheel.current = onWheel;
  useEffect(() => {
    if (!element) return;
    const listener = (event: WheelEvent) => wheel.current(event);
    element.addEventListener("wheel", listener, { passive: false });
    return () => element.removeEventListener("wheel", listener);
  }, [element]);

  const onPointerDown = (event: ReactPointerEvent, kind: "pan" | "pin") => {
    if (event.button !== 0) return;
    event.stopPropagation();
    gesture.current = { kind, x: event.clientX, y: event.clientY, moved: false, view };
    (event.currentTarget as Element).setPointerCapture?.(event.pointerId);
  };
  const onPointerMove = (event: ReactPointerEvent) => {
    const current = gesture.current;
    if (!current) return;
    const dx = event.clientX - current.x;
    const dy = event.clientY - current.y;
    if (!current.moved && Math.hypot(dx, dy) < 4) return;
    current.moved = true;
    if (current.kind === "pin") setDragged(toPosition(localPoint(event).x, localPoint(event).y));
    else setView(panBy(current.view, -dx, -dy));
  };
  const onPointerUp = (event: ReactPointerEvent) => {
    const current = gesture.current;
    gesture.current = null;
    if (!current) return;
    if (current.kind === "pin") {
      if (current.moved && onLocate) {
        const position = toPosition(localPoint(event).x, localPoint(event).y);
        setDragged(position);
        onLocate(position.latitude, position.longitude);
      }
      return;
    }
    if (!current.moved && placing && onLocate) {
      const position = toPosition(localPoint(event).x, localPoint(event).y);
      onLocate(position.latitude, position.longitude);
    }
  };

  const tiles = source && online ? tilesFor(view, width, height, source.nativeZoom) : [];
  const ordered = [...pins.filter((place) => place.id !== selectedId), ...(selected ? [selected] : [])];
  const notice = source && !online ? offlineTilesNotice(source) : source && failedTiles ? failedTilesNotice(source) : null;

  return (
    <div className="places-map">
      <div
        ref={setElement}
        className={`places-map__view${placing ? " placing" : ""}`}
        data-base-map="offline"
        data-map-style={services.mapStyle}
        data-tile-layer={source?.id ?? "none"}
        data-online-tiles={services.onlineTiles ? "on" : "off"}
        role="application"
        aria-label="Map of places"
        onPointerDown={(event) => onPointerDown(event, "pan")}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
      >
        <svg className="places-map__base" width={width} height={height} aria-hidden="true">
          <rect className="offline-sea" width={width} height={height} />
          {baseMap &&
            [-1, 0, 1].map((copy) => {
              const left = width / 2 - centre.x + copy * worldSize(view.zoom);
              if (left > width || left + worldSize(view.zoom) < 0) return null;
              return (
                <g key={copy} transform={`translate(${left} ${height / 2 - centre.y}) scale(${2 ** view.zoom})`}>
                  <path className="offline-land" d={baseMap.land} />
                  <path className="offline-water" d={baseMap.water} />
                  <path className="offline-boundary" d={baseMap.borders} />
                </g>
              );
            })}
        </svg>
        {base.map && (
          <div className="places-map__labels">
            {labelsFor(base.map, view.zoom, (label) => {
              const { x, y } = toScreen(label.latitude, label.longitude);
              return x >= -LABEL_MARGIN * width && x <= (1 + LABEL_MARGIN) * width && y >= -LABEL_MARGIN * height && y <= (1 + LABEL_MARGIN) * height;
            }).map((label) => {
              const { x, y } = toScreen(label.latitude, label.longitude);
              return (
                <span key={`${label.kind}:${label.name}:${label.latitude}`} className={`offline-label offline-label-${label.kind}`} style={{ left: x, top: y }}>
                  {label.name}
                </span>
              );
            })}
          </div>
        )}
        {base.failed && (
          <div className="places-map__failed" role="alert" onPointerDown={(event) => event.stopPropagation()}>
            The map could not start. Retry to load it again.{" "}
            <button type="button" onClick={base.retry}>
              Retry map
            </button>
          </div>
        )}
        {tiles.length > 0 && (
          <div className="places-map__tiles" key={tileGeneration}>
            {tiles.map((tile) => (
              <img
                key={tile.key}
                alt=""
                draggable={false}
                referrerPolicy="no-referrer"
                src={source!.address(tile.z, tile.x, tile.y)}
                style={{ left: tile.left, top: tile.top, width: tile.size, height: tile.size }}
                onLoad={() => setFailedTiles(false)}
                onError={() => setFailedTiles(true)}
              />
            ))}
          </div>
        )}
        {ordered.map((place) => {
          const active = place.id === selectedId;
          const position = active && dragged ? dragged : { latitude: place.latitude!, longitude: place.longitude! };
          const { x, y } = toScreen(position.latitude, position.longitude);
          // Pins out of view are not drawn, so a map of thousands of places stays quick.
          if (!active && (x < -PIN_SIZE || y < -PIN_SIZE || x > width + PIN_SIZE || y > height + PIN_SIZE)) return null;
          return (
            // A plain element, not a button: the pin is drawn as a marker, not in the theme's button style.
            <div
              key={place.id}
              role="button"
              tabIndex={0}
              className={active ? "place-map-pin active" : "place-map-pin"}
              title={place.name}
              aria-label={place.name}
              aria-pressed={active}
              style={{ left: x - PIN_SIZE / 2, top: y - PIN_SIZE / 2, width: PIN_SIZE, height: PIN_SIZE }}
              onPointerDown={(event) => (active && onLocate ? onPointerDown(event, "pin") : event.stopPropagation())}
              onClick={() => onSelect(place.id)}
              onKeyDown={(event) => {
                if (event.key === "Enter" || event.key === " ") {
                  event.preventDefault();
                  onSelect(place.id);
                }
              }}
            />
          );
        })}
        <div className="places-map__zoom">
          <button type="button" aria-label="Zoom in" title="Zoom in" onPointerDown={(event) => event.stopPropagation()} onClick={() => setView((from) => ({ ...from, zoom: clampZoom(Math.round(from.zoom) + 1) }))}>
            +
          </button>
          <button type="button" aria-label="Zoom out" title="Zoom out" onPointerDown={(event) => event.stopPropagation()} onClick={() => setView((from) => ({ ...from, zoom: clampZoom(Math.round(from.zoom) - 1) }))}>
            −
          </button>
        </div>
        <p className="places-map__attribution">
          {source && (source.id === "street" ? "© OpenStreetMap contributors (online) | " : "Sentinel-2 cloudless by EOX IT Services GmbH (Contains modified Copernicus Sentinel data 2016), CC BY 4.0 (online) | ")}
          Offline base map: Natural Earth (public domain)
        </p>
      </div>
      {notice && source && (
        <p className="places-map__notice" role="status">
          {notice}{" "}
          <button type="button" onClick={() => { setFailedTiles(false); setTileGeneration((count) => count + 1); }}>
            {`Retry ${source.id} tiles`}
          </button>
        </p>
      )}
      <fieldset className="places-map__styles">
        <legend>Map style</legend>
        {MAP_STYLES.map((style) => (
          <label key={style.value} title={style.title}>
            <input type="radio" name="map-style" checked={services.mapStyle === style.value} onChange={() => setOnlineServices({ mapStyle: style.value })} />
            {style.label}
          </label>
        ))}
      </fieldset>
      {services.mapStyle === "satellite" && !services.onlineTiles && (
        <p className="places-map__notice">
          {`Satellite imagery is downloaded from ${SATELLITE_TILES.host}, so it needs online map tiles, which are off. The offline base map is shown and nothing has been requested.`}{" "}
          <button type="button" onClick={() => setOnlineServices({ onlineTiles: true })}>
            Turn on online map tiles
          </button>
        </p>
      )}
      <p className="hint">
        {placing ? "Click the map to set the pin, then save the place." : "Select a pin to open a place. Drag the selected pin to adjust its coordinates."}{" "}
        Scroll to move the map; pinch, or hold Ctrl or ⌘ while scrolling, to zoom. The built-in base map works offline; a pin records a position without verifying a locality name.
      </p>
      <label className="places-map__online">
        <input
          type="checkbox"
          checked={services.onlineTiles}
          onChange={(event) => setOnlineServices(event.target.checked && services.mapStyle === "themed" ? { onlineTiles: true, mapStyle: "standard" } : { onlineTiles: event.target.checked })}
        />
        {`Online map tiles (needs internet). When on, the map areas you view are requested from ${STREET_TILES.host} in the Standard style (OpenStreetMap street map) and from ${SATELLITE_TILES.host} in the Satellite style (Sentinel-2 imagery by EOX). The Themed style never uses the internet.`}
      </label>
    </div>
  );
}
