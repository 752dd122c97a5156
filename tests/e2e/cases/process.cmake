list(APPEND ZAVCP_E2E_CASES two_queues_at_once)
