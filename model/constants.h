// Membership-function types, their tables, and every text the system prints or writes.
#ifndef TSK_MODEL_CONSTANTS_H
#define TSK_MODEL_CONSTANTS_H

// Stored as int: callers may pass any int value, and the operations that take
// a TYPE_MF refuse values outside 0 to 13.
enum TYPE_MF : int {
  NOMF = 0,
  BELLMF = 1,
  CONSTMF = 2,
  GAUSSMF = 3,
  GAUSS2MF = 4,
  PIMF = 5,
  PSIGMF = 6,
  SMF = 7,
  SIGMF = 8,
  SIG2MF = 9,
  TRAPMF = 10,
  TRAP2MF = 11,
  TRIMF = 12,
  ZMF = 13
};

inline constexpr int MF_TYPE_COUNT = 14;

inline constexpr const char* MF_NAMES[MF_TYPE_COUNT] = {
    "NOMF", "BELLMF", "CONSTMF", "GAUSSMF", "GAUSS2MF", "PIMF",  "PSIGMF",
    "SMF",  "SIGMF",  "SIG2MF",  "TRAPMF",  "TRAP2MF",  "TRIMF", "ZMF"};

inline constexpr int MF_PARAM_NUMBER[MF_TYPE_COUNT] = {0, 3, 1, 2, 4, 4, 4, 2, 2, 4, 4, 8, 3, 2};

// The range of a variable that a model gives none: System's, the FIS
// reader's and every description's default.
inline constexpr double kDefaultRangeMin = -100.0;
inline constexpr double kDefaultRangeMax = 100.0;

// Guard added to the denominators of TRAP2MF and subtracted by the parameter
// repairs of the piecewise-linear shapes.
inline constexpr double EPSILON = 1e-16;

// E_: complete error sentences.
inline constexpr char E_ArgNoValid[] = "Empty and NaN matrices are not valid inputs arguments.";
inline constexpr char E_ArrayExceded[] = "Array limit exceded.";
inline constexpr char E_BadMF[] = "Membership function was not identified.";
inline constexpr char E_BadModel[] =
    "Undefined or wrong fuzzy model.\nCheck rules, membership functions and theirs parameters";
inline constexpr char E_Conseq[] = "It is not posible read consequent type in rule:";
inline constexpr char E_FISOut[] = "Error writing FIS.";
inline constexpr char E_InputExceded[] = "Input limit exceeded.";
inline constexpr char E_MFDef[] = "Error in membership function definition.";
inline constexpr char E_MFType[] = "Error reading membership function type:";
inline constexpr char E_MFTypeDef[] = "Error in membership function type.";
inline constexpr char E_Model[] = "Error reading model.";
inline constexpr char E_No1Conseq[] = "Only one consequent for rule is allowed.";
inline constexpr char E_NoFIS[] = "Fuzzy Model must be a FIS structure.";
inline constexpr char E_NoInputs[] = "Error, the model has not any Input.";
inline constexpr char E_NoMemory[] = "Not enough memory for this call.";
inline constexpr char E_NoOutputs[] = "Error, the model has not any Output.";
inline constexpr char E_NoProd[] = "Implication method must be 'prod'.";
inline constexpr char E_NoRules[] = "Error, some Outputs of the model have not any Rule.";
inline constexpr char E_NoSugeno[] = "Model 'type' should be 'sugeno'.";
inline constexpr char E_NoSumProm[] = "Error, 'defuzzMethod' should be 'wtaver'.";
inline constexpr char E_NomfUse[] =
    "NOMF function not must be evaluated. It is possible that there is an error in the souorces.";
inline constexpr char E_NumberArg[] = "Error in number of arguments.";
inline constexpr char E_NumberArgIn[] = "Error in inputs arguments";
inline constexpr char E_NumberParam[] = "Number of parameters incorrect.";
inline constexpr char E_OutputExceded[] = "Output limit exceeded.";
inline constexpr char E_ParamConseq[] = "Error reading TSK's consequent parameters.";
inline constexpr char E_ParamMF[] = "Error reading membership function parameters.";
inline constexpr char E_RulesExceded[] = "Rule limit exceeded.";

// O_: fragments joined with numbers into composed reports.
inline constexpr char O_AntecedentSize[] = "The size of rule's antecedent";
inline constexpr char O_ConsequentSize[] = "The size of rule's consequent";
inline constexpr char O_DifferentOf[] = "is different of";
inline constexpr char O_Input[] = "Input:";
inline constexpr char O_IsNotCorrect[] = "is not correct.";
inline constexpr char O_MF[] = "Membership Function:";
inline constexpr char O_OfIn[] = "of in";
inline constexpr char O_OfOut[] = "of out";
inline constexpr char O_PairLimit[] = "Too many pairs of indices: at most";
inline constexpr char O_Rule[] = "Rule:";
inline constexpr char O_RulesKept[] = "rules can be kept.";
inline constexpr char O_RuleConnection[] = "The rule's connection:";
inline constexpr char O_RuleWeigh[] = "The rule's weigh:";

// U_: words and labels shown to the user or written into output.
inline constexpr char U_And[] = "and";
inline constexpr char U_FISInput[] = "Input";
inline constexpr char U_FISName[] = "Unnamed";
inline constexpr char U_FISOutput[] = "Output";
inline constexpr char U_If[] = "IF";
inline constexpr char U_InputAbbreviation[] = "-In";
inline constexpr char U_Is[] = "is";
inline constexpr char U_OutputAbreviation[] = "-Out";
inline constexpr char U_RuleAbbreviation[] = "R";
inline constexpr char U_SeeHelp[] = "see the help.";
inline constexpr char U_SeeManual[] = "See also Fuzzy Logic Toolbox Manual.";
inline constexpr char U_Then[] = "THEN";

#endif
