// The short captions of the quick editor's rows, by GEDCOM tag; a tag not
// listed is captioned by its fact type's name.

const FACT_CAPTIONS: Readonly<Record<string, string>> = {
  ADDR: "Addr", ADOP: "Adoptn", AFN: "AFN", ALIA: "AKA", ANUL: "Annul", ARVL: "Arrive",
  BAPL: "LDSBap", BAPM: "Baptism", BARM: "BrMitz", BASM: "BtMitz", BIRT: "Birth", BLES: "Bless",
  BURI: "Burial", CAST: "Caste", CENS: "Census", CHR: "Chr", CHRA: "ChrA", _CIRC: "Circum",
  CONF: "Confir", CONL: "LDSCon", CREM: "Crem", _DCAUSE: "CasDth", DEAT: "Death", _DEG: "Degree",
  _DEST: "Dest", DIV: "Div", DIVF: "DivFil", _DNA: "DNA", DPRT: "Depart", DSCR: "PhsDsc",
  EDUC: "Educ", _ELEC: "Elect", EMAIL: "Email", EMIG: "Emigr", _EMPLOY: "Employ", ENDL: "Endow",
  ENGA: "Engage", _EXCM: "Excom", FCOM: "1stCom", FSID: "FS ID", _FUN: "Funrl", GRAD: "Grad",
  _HEIG: "Hght", IMMI: "Immigr", _INIT: "Init", MARB: "MarBan", MARC: "MarCnt", MARL: "MarLic",
  MARR: "Marr", MARS: "MarSet", _MDCL: "Medical", MILI: "Miltry", _MILT: "Miltry", _MILTID: "MSer#",
  _MISN: "Mission", NAME: "Name", _NAMS: "Nmsake", NATI: "Natn", NATU: "Naturl", OCCU: "Occu",
  _ORDI: "Ordi", ORDN: "Ordn", _ORIG: "Orig", PHON: "Phone", PROB: "Prob", PROP: "Propty",
  REFN: "Per ID", REFNU: "Rel ID", RELI: "Relgn", RESI: "Res", RETI: "Ret", _SEPR: "Sep",
  _SETT: "Settled", SEX: "Sex", SLGC: "SealPar", SLGS: "SealSp", SSN: "SSN", TITL: "Title",
  _WEB: "Web", _WEIG: "Wght", WILL: "Will",
};

export function factCaption(tag: string, name: string): string {
  return FACT_CAPTIONS[tag] ?? name;
}
