// The MEX entry of subsistema: the subsystem gateway with Spanish texts.
#define GATEWAY_SOURCE "subsistema.cpp"
#define GATEWAY_RULE_COUNT_REPORT                                                         \
  "%s, %s\nAsegurese de haber empleado al menos una regla por salida\ny que los indices " \
  "no sobrepasen los limites del sistema."

#include "subsystem.cpp"
