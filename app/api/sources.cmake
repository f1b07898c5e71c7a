# SPDX-License-Identifier: MIT
# The API client with its session and read-only handling, the data holders and their models.
target_sources(vecinara_core PRIVATE
    api/http_client.cpp api/http_client.h
    api/network_http_client.cpp api/network_http_client.h
    api/api_service.cpp api/api_service.h
    providers/observable_holder.h
    providers/auth_provider.cpp providers/auth_provider.h
    providers/comunidad_provider.h
    providers/edificio_provider.h
    providers/financial_provider.h
    providers/banco_provider.h
    providers/propietario_provider.h
    providers/cuotas_provider.h
    providers/notification_count_provider.h
    providers/data_providers.cpp
    models/registro.h
    models/comunidad.h
    models/edificio.cpp models/edificio.h
    models/financiero.h
    models/banco.h
    models/propietario.h
    models/cuota.h
)
